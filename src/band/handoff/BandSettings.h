#pragma once

#include "band/handoff/OutputRecord.h"

#include <QString>
#include <QStringList>

// The band's own settings ("Bandlet"), read and written by lumbra itself or
// by voxdesk on the band's behalf. Section "Option" holds the band's voice,
// section "Output" its output settings.
//
// A section "exists" when it holds at least one value. Creating it writes
// the values it lacks with their defaults, which read exactly as absent
// values do; writers that must not create it write nothing when it is
// missing.
namespace tw::band {

enum class KeyAccess { OpenOnly, Create };

inline const QString kBandOptionSection = QStringLiteral("Option");
inline const QString kBandOutputSection = QStringLiteral("Output");
inline const QString kCurrentEngine = QStringLiteral("Current Engine");
// "Format", "WAV", "Speed", "Freq", "Bitrate", "Channel", then "Folder".
QStringList outputEntryNames();

class BandSettings
{
public:
    BandSettings();

    bool sectionExists(const QString& section) const;

    // "Current Engine", empty when absent.
    QString currentEngine(KeyAccess access) const;
    // False when nothing was written (missing section with OpenOnly, or a
    // store that refuses to write).
    bool setCurrentEngine(const QString& label, KeyAccess access) const;

    // The seven output values with the defaults for what cannot be read.
    handoff::OutputRecord output(KeyAccess access) const;
    bool setOutput(const handoff::OutputRecord& record, KeyAccess access) const;
    // The main window's store of a received record: the section is not
    // created, and each field is written as soon as its terminating
    // semicolon is found, up to the first missing one. Returns the number of
    // fields written.
    int storeOutputRecord(const QString& record) const;

    // Whether the store can be written at all (a sandboxed browser's host
    // cannot).
    bool isWritable() const;

private:
    void createSection(const QString& section) const;
};

} // namespace tw::band
