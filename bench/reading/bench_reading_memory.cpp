// The memory a long reading costs in voxdesk: the program opens a text of
// several megabytes, is left to settle, and is then told to speak it the way
// the desktop's media keys do (MPRIS Play on a private session bus). Its
// resident memory is sampled from /proc after loading and during the first
// seconds of the reading, once for a voice of each kind.
//
//   bench_reading_memory [--mb N] [--voxdesk PATH] [--seconds S]
//
// Output, per voice: resident memory after loading, the most seen while
// reading, the peak (VmHWM) by then, and the growth over the loaded figure
// as a multiple of the text's size in memory (UTF-16: two bytes a character
// of ASCII text). Target: a reading holds at most two copies of the text
// beyond the editor's, so the growth stays at most 2.

#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Memory
{
    long rssKb = 0;
    long peakKb = 0;
};

Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "VmRSS:")
            m.rssKb = fields[1].toLong();
        else if (fields[0] == "VmHWM:")
            m.peakKb = fields[1].toLong();
    }
    return m;
}

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tellwick");

// The reading's state as the player reports it; empty while there is no player.
QString playbackStatus(const QProcessEnvironment& env)
{
    QProcess ask;
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=") + kService, QStringLiteral("/org/mpris/MediaPlayer2"),
               QStringLiteral("org.freedesktop.DBus.Properties.Get"),
               QStringLiteral("string:org.mpris.MediaPlayer2.Player"),
               QStringLiteral("string:PlaybackStatus")});
    if (!ask.waitForFinished(10000) || ask.exitCode() != 0)
        return {};
    // The answer's last line: variant string "Playing"
    const QString reply = QString::fromUtf8(ask.readAllStandardOutput()).trimmed();
    return reply.section(QLatin1Char('"'), -2, -2);
}

bool play(const QProcessEnvironment& env)
{
    QProcess send;
    send.setProcessEnvironment(env);
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + kService, QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.mpris.MediaPlayer2.Player.Play")});
    return send.waitForFinished(10000) && send.exitCode() == 0;
}

template <typename Condition> bool waitUntil(Condition done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(200);
    }
    return true;
}

struct Result
{
    bool ok = false;
    QString failure;
    Memory loaded;
    Memory reading;
};

Result measure(const QString& voxdesk, const QString& dir, const QString& voice,
               const QString& textPath, const QProcessEnvironment& base, int seconds)
{
    Result r;
    const QString home = dir + QStringLiteral("/home-") + QString::number(qHash(voice));
    QDir().mkpath(home + QStringLiteral("/.config/Varrow"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile conf(home + QStringLiteral("/.config/Varrow/Tellwick.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return r;
    conf.write("[Clipboard]\nWatch=0\n[Alarm]\nEnableAlarm=0\n[Current%20Engine]\nOption=" +
               voice.toUtf8() + "\n");
    conf.close();

    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(voxdesk, {textPath});
    if (!program.waitForStarted(10000)) {
        r.failure = QStringLiteral("voxdesk did not start");
        return r;
    }
    const qint64 pid = program.processId();
    auto end = [&] {
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    };
    if (!waitUntil([&] { return !playbackStatus(env).isEmpty(); }, 120000)) {
        r.failure = QStringLiteral("no media player appeared");
        end();
        return r;
    }
    // Loaded and settled: the resident size has stopped moving.
    long last = -1;
    waitUntil(
        [&] {
            const long now = memoryOf(pid).rssKb;
            const bool settled = last >= 0 && std::abs(now - last) < 512;
            last = now;
            return settled;
        },
        30000);
    r.loaded = memoryOf(pid);
    if (!play(env) || !waitUntil([&] { return playbackStatus(env) == QLatin1String("Playing"); }, 30000)) {
        r.failure = QStringLiteral("the reading did not start");
        end();
        return r;
    }
    for (int i = 0; i < seconds * 4; ++i) {
        QThread::msleep(250);
        const Memory now = memoryOf(pid);
        r.reading.rssKb = std::max(r.reading.rssKb, now.rssKb);
        r.reading.peakKb = std::max(r.reading.peakKb, now.peakKb);
    }
    r.ok = playbackStatus(env) == QLatin1String("Playing");
    if (!r.ok)
        r.failure = QStringLiteral("the reading ended early");
    end();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    int megabytes = 10;
    int seconds = 5;
    QString voxdesk = QStringLiteral(TW_BUILD_BIN_DIR "/voxdesk");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb") == 0)
            megabytes = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--voxdesk") == 0)
            voxdesk = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-reading-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString textPath = dir.filePath(QStringLiteral("long.txt"));
    QFile text(textPath);
    const QByteArray bytes = tw::bench::SpeechText(megabytes * 1024);
    if (!text.open(QIODevice::WriteOnly) || text.write(bytes) < 0)
        return 1;
    text.close();

    // A private session bus for the media player interface.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(10000) || !bus.waitForReadyRead(10000)) {
        std::printf("dbus-daemon did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromUtf8(bus.readLine()).trimmed());

    const double utf16Kb = bytes.size() * 2 / 1024.0;
    std::printf("%.1f MB of English text (%.1f MB as UTF-16), %s, %d s into the reading\n",
                bytes.size() / 1048576.0, utf16Kb / 1024, qPrintable(voxdesk), seconds);
    std::printf("%-28s %11s %11s %11s %9s %9s\n", "voice", "loaded MB", "reading MB", "peak MB",
                "growth", "peak gr.");
    bool allOk = true;
    for (const char* voice : {"Kal (SAPI4)", "English (America) (SAPI5)"}) {
        const Result r = measure(voxdesk, dir.path(), QString::fromLatin1(voice), textPath, env, seconds);
        if (!r.ok) {
            std::printf("%-28s failed: %s\n", voice, qPrintable(r.failure));
            allOk = false;
            continue;
        }
        // Growth in copies of the text: what the reading added to the
        // loaded program, and what its peak added.
        const double growth = (r.reading.rssKb - r.loaded.rssKb) / utf16Kb;
        // The peak counts only when the reading raised it past loading's.
        const long peakKb = r.reading.peakKb > r.loaded.peakKb ? r.reading.peakKb : r.reading.rssKb;
        const double peakGrowth = (peakKb - r.loaded.rssKb) / utf16Kb;
        std::printf("%-28s %11.1f %11.1f %11.1f %9.2f %9.2f\n", voice, r.loaded.rssKb / 1024.0,
                    r.reading.rssKb / 1024.0, peakKb / 1024.0, growth, peakGrowth);
    }
    std::printf("growth: (resident while reading - resident after loading) / UTF-16 size of the "
                "text; peak gr.: the same with the reading's peak (VmHWM, when the reading "
                "raised it past loading's); target: at most 2\n");
    bus.terminate();
    bus.waitForFinished(5000);
    return allOk ? 0 : 1;
}
