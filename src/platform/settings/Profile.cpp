#include "platform/settings/Profile.h"

#include "platform/settings/SerialisedValueScan.h"
#include "platform/settings/SettingDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cstdio>
#include <limits>

namespace tw {

const QString Profile::kOrganisation = QStringLiteral("Varrow");
const QString Profile::kApplication = QStringLiteral("Tellwick");
const QString Profile::kBandApplication = QStringLiteral("Bandlet");

namespace {

QString keyOf(const QString& section, const QString& entry)
{
    return section.isEmpty() ? entry : section + QLatin1Char('/') + entry;
}

// Integers are written as decimal numbers; anything else stored under the
// key (text, a list, a number outside 32 bits) is a value of another type.
bool toInt32(const QVariant& value, int* out)
{
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int &&
        value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::UInt)
        return false;
    bool ok = false;
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    // A 32-bit registry number read back as signed: 0xFFFFFFFF is -1.
    if (n > std::numeric_limits<quint32>::max() || n < std::numeric_limits<qint32>::min())
        return false;
    *out = static_cast<qint32>(static_cast<quint32>(n));
    return true;
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Says once why a store is left alone.
void TellOnce(bool& told, const char* format, const QString& path)
{
    if (told)
        return;
    told = true;
    std::fprintf(stderr, format, qPrintable(path));
}

// QSettings opens its files as it is created and reads them to their end:
// a FIFO in their place would block it for ever, a device fill the memory.
// It also rebuilds serialised values from binary data whose lengths it
// trusts. A store with such a file is not touched; reads give the defaults
// and writes fail, with one message naming the file.
bool storeFilesAreSafe(const QString& organisation, const QString& application)
{
    const QString folder = userConfigFolder();
    for (const QString& path : {folder + QLatin1Char('/') + organisation + QLatin1Char('/') +
                                    application + QStringLiteral(".conf"),
                                folder + QLatin1Char('/') + organisation + QStringLiteral(".conf")}) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (!info.isFile()) {
            static bool told = false;
            TellOnce(told, "Settings are not read or saved: \"%s\" is not a regular file.\n", path);
            return false;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && HoldsSerialisedValue(file.readAll())) {
            static bool told = false;
            TellOnce(told,
                     "Settings are not read or saved: \"%s\" holds a serialised value "
                     "(\"@Variant(\" or \"@DateTime(\"), which this program never writes.\n",
                     path);
            return false;
        }
    }
    return true;
}

} // namespace

Profile::Profile() : Profile(kOrganisation, kApplication) {}

Profile::Profile(QString organisation, QString application)
    : m_organisation(std::move(organisation)), m_application(std::move(application))
{
}

int Profile::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return defaultValue;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    store.sync();
    const QVariant value = store.value(keyOf(section, entry));
    int result = defaultValue;
    if (value.isValid() && toInt32(value, &result))
        return result;
    return defaultValue;
}

bool Profile::WriteProfileInt(const QString& section, const QString& entry, int value) const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return false;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    store.setValue(keyOf(section, entry), QString::number(value));
    store.sync();
    return store.status() == QSettings::NoError;
}

QString Profile::GetProfileString(const QString& section, const QString& entry,
                                  const QString& defaultValue) const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return defaultValue;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    store.sync();
    const QVariant value = store.value(keyOf(section, entry));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // QSettings hands back a comma-separated text as a list and a byte array
    // for @ByteArray values: neither is a string value.
    return defaultValue;
}

bool Profile::WriteProfileString(const QString& section, const QString& entry,
                                 const QString& value) const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return false;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    store.setValue(keyOf(section, entry), value);
    store.sync();
    return store.status() == QSettings::NoError;
}

int Profile::Read(const IntSetting& setting) const
{
    return GetProfileInt(setting.section, setting.entry, setting.fallback);
}

QString Profile::Read(const StringSetting& setting) const
{
    return GetProfileString(setting.section, setting.entry, setting.fallback);
}

bool Profile::SectionExists(const QString& section) const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return false;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation, m_application);
    store.sync();
    store.beginGroup(section);
    return !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
}

bool Profile::IsWritable() const
{
    if (!storeFilesAreSafe(m_organisation, m_application))
        return false;
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_organisation,
                          m_application);
    return store.isWritable();
}

QString Profile::fileName() const
{
    // Built by hand: creating a QSettings would read the file.
    return userConfigFolder() + QLatin1Char('/') + m_organisation + QLatin1Char('/') + m_application +
           QStringLiteral(".conf");
}

void ProfileWrites::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    m_values.append({keyOf(section, entry), QString::number(value)});
}

void ProfileWrites::WriteProfileString(const QString& section, const QString& entry,
                                       const QString& value)
{
    m_values.append({keyOf(section, entry), value});
}

bool ProfileWrites::commit()
{
    if (m_values.isEmpty())
        return true;
    if (!storeFilesAreSafe(m_profile.m_organisation, m_profile.m_application))
        return false;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, m_profile.m_organisation,
                    m_profile.m_application);
    for (const auto& [key, value] : std::as_const(m_values))
        store.setValue(key, value);
    m_values.clear();
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace tw
