// libFuzzer entry for the settings file as the program reads it: the
// profile's own rules (a value of the wrong type reads as missing), then
// the output, MP3, clipboard and clock settings built from its values.
#include "clipboard/core/ClipboardFilter.h"
#include "clock/core/AlarmSentence.h"
#include "clock/core/TalkingClock.h"
#include "export/settings/OutputChoices.h"
#include "export/settings/OutputSettings.h"
#include "platform/settings/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace {

// Without an application object Qt warns, on every store it opens, that it
// cannot find the program's folder; the warnings alone halve the rate.
void dropQtNotices(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// One private configuration folder and application object for the whole run.
const QString& settingsFile()
{
    static QTemporaryDir* home = [] {
        static int argc = 1;
        static char name[] = "fuzz_settings";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        qInstallMessageHandler(dropQtNotices);
        auto* dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()));
        QDir().mkpath(dir->path() + QStringLiteral("/Varrow"));
        return dir;
    }();
    static const QString file = tw::Profile().fileName();
    (void)home;
    return file;
}

} // namespace

// Every read opens the store afresh (no cache, by design), so one input
// goes to one of the readers, chosen by its first byte; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] % 6;
    const QString& path = settingsFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const tw::Profile profile;
    switch (reader) {
    case 0:
        (void)tw::output::readOutputSettings(profile);
        break;
    case 1:
        (void)tw::output::readMp3Settings(profile);
        break;
    case 2:
        (void)tw::output::loadOutputChoices(profile, std::nullopt, QStringLiteral("/tmp"));
        break;
    case 3:
        (void)tw::CheckClipboardText(QStringLiteral("some clipboard text"), QString(), profile);
        break;
    case 4:
        (void)tw::AlarmTextsFromSettings(profile);
        break;
    default:
        (void)tw::AnnounceChoicesFromSettings(profile);
        break;
    }
    return 0;
}
