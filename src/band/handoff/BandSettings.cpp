/*
 * Reads and writes the band program's settings through a Profile built anew on each call for the
 * organisation and band application names. It handles two sections: an option section holding the
 * current engine label, and an output section whose entries are named by outputEntryNames, numbers
 * first and folder last. KeyAccess::Create fills in a missing section with defaults before a read.
 * With OpenOnly, a write is refused when its section is absent. storeOutputRecord writes only the
 * fields that a parsed record text supplied.
 */
#include "band/handoff/BandSettings.h"

#include "platform/settings/Profile.h"


namespace tw::band {

namespace {

Profile bandProfile()
{
    return Profile(Profile::kOrganisation, Profile::kBandApplication);
}

} // namespace

QStringList outputEntryNames()
{
    // Order matters: the first kOutputNumberCount names pair with OutputRecord::numbers by index,
    // and the last name is the folder.
    return {QStringLiteral("Format"), QStringLiteral("WAV"),     QStringLiteral("Speed"),
            QStringLiteral("Freq"),   QStringLiteral("Bitrate"), QStringLiteral("Channel"),
            QStringLiteral("Folder")};
}

BandSettings::BandSettings() = default;

bool BandSettings::sectionExists(const QString& section) const
{
    return bandProfile().SectionExists(section);
}

void BandSettings::createSection(const QString& section) const
{
    // An existing section is left as it is, so defaults never overwrite stored values.
    if (sectionExists(section))
        return;
    const Profile profile = bandProfile();
    if (section == kBandOptionSection) {
        // The option section is created holding only an empty engine label.
        profile.WriteProfileString(section, kCurrentEngine, QString());
        return;
    }
    const handoff::OutputRecord defaults;
    const QStringList names = outputEntryNames();
    for (int i = 0; i < handoff::kOutputNumberCount; ++i)
        profile.WriteProfileInt(section, names[i], defaults.numbers[i]);
    profile.WriteProfileString(section, names.last(), defaults.folder);
}

QString BandSettings::currentEngine(KeyAccess access) const
{
    if (access == KeyAccess::Create)
        createSection(kBandOptionSection);
    return bandProfile().GetProfileString(kBandOptionSection, kCurrentEngine, QString());
}

bool BandSettings::setCurrentEngine(const QString& label, KeyAccess access) const
{
    if (access == KeyAccess::OpenOnly && !sectionExists(kBandOptionSection))
        return false;
    return bandProfile().WriteProfileString(kBandOptionSection, kCurrentEngine, label);
}

handoff::OutputRecord BandSettings::output(KeyAccess access) const
{
    if (access == KeyAccess::Create)
        createSection(kBandOutputSection);
    const Profile profile = bandProfile();
    const QStringList names = outputEntryNames();
    handoff::OutputRecord record;
    for (int i = 0; i < handoff::kOutputNumberCount; ++i)
        record.numbers[i] = profile.GetProfileInt(kBandOutputSection, names[i], record.numbers[i]);
    record.folder = profile.GetProfileString(kBandOutputSection, names.last(), QString());
    return record;
}

bool BandSettings::setOutput(const handoff::OutputRecord& record, KeyAccess access) const
{
    if (access == KeyAccess::OpenOnly && !sectionExists(kBandOutputSection))
        return false;
    const Profile profile = bandProfile();
    const QStringList names = outputEntryNames();
    bool ok = true;
    for (int i = 0; i < handoff::kOutputNumberCount; ++i)
        ok = profile.WriteProfileInt(kBandOutputSection, names[i], record.numbers[i]) && ok;
    return profile.WriteProfileString(kBandOutputSection, names.last(), record.folder) && ok;
}

int BandSettings::storeOutputRecord(const QString& record) const
{
    // Unlike output with Create, this never creates the section: without it nothing is written and
    // 0 is returned.
    if (!sectionExists(kBandOutputSection))
        return 0;
    const handoff::ParsedOutputRecord parsed = handoff::parseOutputRecord(record);
    const Profile profile = bandProfile();
    const QStringList names = outputEntryNames();
    // Only the first fieldsFound entries are written, in name order; e.g. fieldsFound 3 updates
    // Format, WAV and Speed and leaves the rest as stored.
    for (int i = 0; i < parsed.fieldsFound; ++i) {
        if (i < handoff::kOutputNumberCount)
            profile.WriteProfileInt(kBandOutputSection, names[i], parsed.values.numbers[i]);
        else
            profile.WriteProfileString(kBandOutputSection, names[i], parsed.values.folder);
    }
    return parsed.fieldsFound;
}

bool BandSettings::isWritable() const
{
    return bandProfile().IsWritable();
}

} // namespace tw::band
