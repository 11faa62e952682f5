#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tw {

struct IntSetting;
struct StringSetting;

// The per-user settings profile. Every call goes to the store itself: there
// is no cache, and a read first picks up what another process wrote, so a
// value changed anywhere is seen at its next point of use.
//
// Sections are groups; an empty section addresses the root. A stored value
// that is not of the type asked for reads as missing and yields the caller's
// default, the way a registry value of the wrong type does.
class Profile
{
public:
    // The program's own profile (Varrow/Tellwick).
    Profile();
    // Another application's profile of the same organisation (the band's
    // "Bandlet" keys live in one of these).
    Profile(QString organisation, QString application);

    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue) const;
    bool WriteProfileString(const QString& section, const QString& entry,
                            const QString& value) const;

    // A setting of the table in SettingDefaults.h, with its default there.
    int Read(const IntSetting& setting) const;
    QString Read(const StringSetting& setting) const;

    // True when the section holds a value or a subsection.
    bool SectionExists(const QString& section) const;
    // False when the store cannot be written, or is left alone (see Profile.cpp).
    bool IsWritable() const;

    // The file behind the profile (for tests and diagnostics).
    QString fileName() const;

    static const QString kOrganisation;
    static const QString kApplication;
    static const QString kBandApplication;

private:
    friend class ProfileWrites;
    QString m_organisation;
    QString m_application;
};

// Several values written to a profile in one go: one rewrite of the store
// instead of one per value (each rewrite is a synced temporary file and a
// rename). The values land together when commit() is called.
class ProfileWrites
{
public:
    explicit ProfileWrites(const Profile& profile) : m_profile(profile) {}

    void WriteProfileInt(const QString& section, const QString& entry, int value);
    void WriteProfileString(const QString& section, const QString& entry, const QString& value);
    // True when nothing was to be written or the store took everything.
    bool commit();

private:
    const Profile& m_profile;
    QList<QPair<QString, QString>> m_values;
};

} // namespace tw
