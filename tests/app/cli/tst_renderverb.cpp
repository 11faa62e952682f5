// tellwick render, run as a user runs it: options over the stored output
// settings (which stay as they were), usage errors, and outputs that fail,
// a full disk among them; an interrupted or failed render leaves the file
// the user had as it was.

#include "../../export/tofile/AudioProbe.h"

#include "ProgramRun.h"
#include "TestFolders.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tw;
using namespace tw::test;

namespace {

// Voice labels as the program names them; rows named Flite use kKal and rows named eSpeak NG use
// kEnglish.
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");

// Puts the verb in front of the arguments, so each call runs "tellwick render …" and hands back
// the exit code, standard error and crash flag that the tests check.
ProgramRun render(const QStringList& args)
{
    return runTellwick(QStringList{QStringLiteral("render")} + args);
}

// A file that cannot be opened reads as an empty array, so a missing target fails the comparisons
// with the non-empty contents the tests expect.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRenderVerb : public QObject
{
    Q_OBJECT

    FreshFolders m_folders;
    // Five sentences, enough for more than five seconds of audio; written once and shared by every
    // test.
    QString m_text;
    // 250 sentences, used by the interrupt test so that the render is still running when the
    // signal arrives.
    QString m_longText;

    // Each test row takes a folder of its own from m_folders, so filesIn on it shows only what
    // that row's run left.
    QString freshDir() { return m_folders.next(); }

private Q_SLOTS:
    void initTestCase()
    {
        // If no folders could be made, the whole test case fails here.
        QVERIFY(m_folders.isValid());
        m_text = m_folders.root() + QStringLiteral("/text.txt");
        QFile text(m_text);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The QFile objects close when initTestCase returns, so both texts are complete before any
        // test function runs.
        for (int i = 0; i < 5; ++i)
            text.write("Here is a sentence of the test text, long enough to hear. ");
        // Long enough to be shared among workers and to take a while.
        m_longText = m_folders.root() + QStringLiteral("/long.txt");
        QFile longText(m_longText);
        QVERIFY(longText.open(QIODevice::WriteOnly));
        for (int i = 0; i < 250; ++i)
            longText.write("Here is a sentence of the test text, long enough to hear. ");
    }
    // Qt runs init before each test function and each data row, so every run starts with no stored
    // profile; the stored-settings checks rely on this.
    void init() { QFile::remove(Profile().fileName()); }

    void optionsChooseTheOutput_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        // -1 means a WAV row with no bit rate to check; a positive value is a constant bit rate in
        // kbps, compared as bits per second.
        QTest::addColumn<int>("kbps"); // 0: variable
        // --quality picks the WAV format: 35 gives 48000 Hz 16-bit stereo and 0 gives 8000 Hz
        // unsigned 8-bit mono; 36 is a usage error below.
        QTest::newRow("WAV, 48 kHz 16-bit stereo") << kEnglish << "out.wav" << L({"--quality", "35"})
                                                  << "pcm_s16le" << 48000 << 2 << -1;
        QTest::newRow("WAV, 8 kHz 8-bit mono") << kEnglish << "out.wav" << L({"--quality", "0"})
                                               << "pcm_u8" << 8000 << 1 << -1;
        // Speed 8 with Flite changes neither the format nor the rate, so the result is 22050 Hz
        // 16-bit mono.
        QTest::newRow("WAV, Flite as fast as possible") << kKal << "out.wav" << L({"--speed", "8"})
                                                        << "pcm_s16le" << 22050 << 1 << -1;
        // --channel 1 gives two channels; without it these MP3 rows come out mono, and --channel 2
        // is a usage error.
        QTest::newRow("MP3, stereo 22.05 kHz 64") << kEnglish << "out.mp3"
            << L({"--freq", "22050", "--bitrate", "64", "--channel", "1"}) << "mp3" << 22050 << 2 << 64;
        // kbps 0 expects a variable bit rate, which the test confirms through the Xing tag rather
        // than through a bit rate.
        QTest::newRow("MP3, Flite VBR") << kKal << "out.mp3" << L({"--freq", "16000", "--vbr", "2"})
                                        << "mp3" << 16000 << 1 << 0;
        // The extension is matched without regard to case, and with no --bitrate the MP3 comes out
        // at 128 kbps.
        QTest::newRow("MP3, upper-case extension") << kEnglish << "OUT.MP3" << L({"--freq", "32000"})
                                                   << "mp3" << 32000 << 1 << 128;
        // More jobs than cores: as many as there are cores.
        QTest::newRow("MP3, -j 1000") << kEnglish << "out.mp3" << L({"-j", "1000", "--freq", "22050"})
                                      << "mp3" << 22050 << 1 << 128;
    }
    // Runs render with the row's voice and options, then checks a clean exit, silence on standard
    // error, a folder holding only the output, the probed format, more than five seconds of audio,
    // and a profile still without a stored frequency.
    void optionsChooseTheOutput()
    {
        QFETCH(QString, voice);
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(QString, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, kbps);
        const QString dir = freshDir();
        const QString path = dir + QLatin1Char('/') + output;
        const ProgramRun run = render(QStringList{QStringLiteral("--voice"), voice} + options +
                               QStringList{m_text, QStringLiteral("-o"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Not a terminal: no progress lines.
        QCOMPARE(run.err, QString());
        // Only the requested name is present: nothing temporary or partial is left beside it.
        QCOMPARE(filesIn(dir), QStringList{output});
        const audioprobe::Probe probe = audioprobe::probe(path);
        QCOMPARE(probe.codec, codec);
        QCOMPARE(probe.rate, rate);
        QCOMPARE(probe.channels, channels);
        QVERIFY(probe.duration > 5.0);
        // WAV rows (-1) skip both bit rate checks.
        if (kbps > 0)
            QCOMPARE(probe.bitRate, qint64(kbps) * 1000);
        // A Xing tag in a variable-rate MP3 carries the frame count that players use to find its
        // length.
        if (kbps == 0)
            QCOMPARE(audioprobe::lameTag(path), QByteArrayLiteral("Xing"));
        // This run's choices were not stored.
        QVERIFY(!QFile::exists(Profile().fileName()) ||
                Profile().GetProfileInt(keys::section::Output, keys::output::Freq, -1) == -1);
    }

    void storedSettingsApplyAndStay()
    {
        // The stored values are 22050 Hz, 48 kbps and channel setting 1, and the run passes only
        // --bitrate 96.
        const Profile profile;
        profile.WriteProfileInt(keys::section::Output, keys::output::Freq, 22050);
        profile.WriteProfileInt(keys::section::Output, keys::output::Bitrate, 48);
        profile.WriteProfileInt(keys::section::Output, keys::output::Channel, 1);
        // Snapshot of the profile's bytes after writing, compared with the file after the run to
        // show the run did not rewrite it.
        const QByteArray before = readAll(profile.fileName());
        const QString dir = freshDir();
        const ProgramRun run = render({QStringLiteral("--voice"), kEnglish, QStringLiteral("--bitrate"),
                                QStringLiteral("96"), m_text, QStringLiteral("-o"),
                                dir + QStringLiteral("/out.mp3")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const audioprobe::Probe probe = audioprobe::probe(dir + QStringLiteral("/out.mp3"));
        // Frequency and channel come from the store, while the bit rate comes from the command
        // line: 96 kbps wins over the stored 48.
        QCOMPARE(probe.rate, 22050);
        QCOMPARE(probe.channels, 2);
        QCOMPARE(probe.bitRate, qint64(96000));
        QCOMPARE(readAll(profile.fileName()), before);
    }

    // TEXT and names starting with "x." are placeholders that usageErrors replaces; every row must
    // exit with code 2, print the render usage and create nothing.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no output") << L({"TEXT"});
        QTest::newRow("no input") << L({"-o", "x.wav"});
        QTest::newRow("two inputs") << L({"TEXT", "TEXT", "-o", "x.wav"});
        QTest::newRow("other extension") << L({"TEXT", "-o", "x.aac"});
        // --codec-quality is refused for WAV, and 9 is out of range for FLAC.
        QTest::newRow("codec quality for WAV") << L({"--codec-quality", "3", "TEXT", "-o", "x.wav"});
        QTest::newRow("FLAC level 9") << L({"--codec-quality", "9", "TEXT", "-o", "x.flac"});
        QTest::newRow("unknown subtitles") << L({"--subtitles", "vtt", "TEXT", "-o", "x.ogg"});
        QTest::newRow("batch format unknown") << L({"--format", "aac", "TEXT", "-o", "x.d/"});
        // Limits these rows show: quality up to 35, speed up to 8, a frequency or bit rate from a
        // fixed list, channel value 1, VBR quality below 10, and at least one job.
        QTest::newRow("quality 36") << L({"--quality", "36", "TEXT", "-o", "x.wav"});
        QTest::newRow("speed 9") << L({"--speed", "9", "TEXT", "-o", "x.wav"});
        QTest::newRow("unlisted frequency") << L({"--freq", "12345", "TEXT", "-o", "x.mp3"});
        QTest::newRow("unlisted bit rate") << L({"--bitrate", "100", "TEXT", "-o", "x.mp3"});
        QTest::newRow("channel 2") << L({"--channel", "2", "TEXT", "-o", "x.mp3"});
        QTest::newRow("VBR quality 10") << L({"--vbr", "10", "TEXT", "-o", "x.mp3"});
        QTest::newRow("not a number") << L({"--bitrate", "fast", "TEXT", "-o", "x.mp3"});
        QTest::newRow("unknown option") << L({"--loud", "TEXT", "-o", "x.mp3"});
        QTest::newRow("no jobs") << L({"-j", "0", "TEXT", "-o", "x.mp3"});
        QTest::newRow("negative jobs") << L({"--jobs", "-3", "TEXT", "-o", "x.mp3"});
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const QString dir = freshDir();
        // TEXT becomes the shared text, and each "x." name becomes a path in the fresh folder, so
        // a file the run wrongly created would show up in filesIn. Option values such as "3" are
        // left as they are.
        for (QString& arg : args) {
            if (arg == QLatin1String("TEXT"))
                arg = m_text;
            else if (arg.startsWith(QLatin1String("x.")))
                arg = dir + QLatin1Char('/') + arg;
        }
        const ProgramRun run = render(args);
        // Exit code 2 marks a usage error, apart from the code 1 of a render that fails.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("Usage: tellwick render")));
        QVERIFY(filesIn(dir).isEmpty());
    }

    // Each case runs once per engine; input and output are resolved in the test's fresh folder,
    // except TEXT, which means the shared text, and message is a part of standard error that must
    // appear.
    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("input");  // relative to a fresh folder
        QTest::addColumn<QString>("output"); // relative to the same folder
        QTest::addColumn<QString>("message");
        for (const QString& voice : {kEnglish, kKal}) {
            // The engine name is used only in the row names.
            const QByteArray v = voice == kKal ? "Flite" : "eSpeak NG";
            QTest::newRow(v + ", missing input") << voice << "nothing.txt" << "out.wav" << "Cannot read";
            QTest::newRow(v + ", empty input") << voice << "empty.txt" << "out.mp3"
                                               << "There is no text to convert.";
            QTest::newRow(v + ", missing folder") << voice << "TEXT" << "gone/out.mp3" << "does not exist";
            // empty.txt is a regular file that failuresSayWhy creates, so a path through it has a
            // file where a folder should be.
            QTest::newRow(v + ", folder is a file") << voice << "TEXT" << "empty.txt/out.wav"
                                                    << "not a folder";
            // 260 x's plus ".wav" make a 264-character name, longer than the 255-byte name limit
            // of common Linux file systems.
            QTest::newRow(v + ", name too long") << voice << "TEXT" << QString(260, QLatin1Char('x')) + QStringLiteral(".wav")
                                                 << "too long";
        }
    }
    // Every failure must end with exit code 1, not a crash, and must say why; the folder then
    // holds only the empty.txt made here, so no output or partial file remains.
    void failuresSayWhy()
    {
        QFETCH(QString, voice);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString dir = freshDir();
        // Created in every row: it is the input of the empty-input rows and the blocking file of
        // the folder-is-a-file rows.
        QFile empty(dir + QStringLiteral("/empty.txt"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const ProgramRun run = render({QStringLiteral("--voice"), voice,
                                input == QLatin1String("TEXT") ? m_text : dir + QLatin1Char('/') + input,
                                QStringLiteral("-o"), dir + QLatin1Char('/') + output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.crashed);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A missing input is never created and a failed output never appears.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("empty.txt")});
    }

    // A disk that fills up mid-way: a small file system of its own in a
    // private mount namespace.
    void fullDiskIsAFailure_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("output");
        QTest::newRow("eSpeak NG, WAV") << kEnglish << "out.wav";
        QTest::newRow("eSpeak NG, MP3") << kEnglish << "out.mp3";
        QTest::newRow("Flite, WAV") << kKal << "out.wav";
        QTest::newRow("Flite, MP3") << kKal << "out.mp3";
    }
    // Fills a 48 KiB tmpfs mounted in a private mount namespace and expects exit code 1, a message
    // about the full disk that names the requested file, and the earlier file left as it was.
    void fullDiskIsAFailure()
    {
        QFETCH(QString, voice);
        QFETCH(QString, output);
        const QString mountPoint = freshDir();
        // Checks that a private namespace with a tmpfs mount is allowed here; the mount ends with
        // that unshare process, so mountPoint itself is untouched.
        if (runProgram(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("mount"), QStringLiteral("-t"),
                     QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), mountPoint})
                .exitCode != 0)
            QSKIP("no private mount namespace here");
        // The file the user had is there before and stays as it was; the
        // folder is listed afterwards on standard output.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=48k tmpfs \"$1\" && echo previous > \"$1/$5\" && "
            "\"$2\" render --voice \"$3\" --speed 8 \"$4\" -o \"$1/$5\"; status=$?; "
            "ls -A \"$1\"; cat \"$1/$5\"; exit $status");
        // In the script, the word after it ("sh") becomes $0, so $1 is the mount point, $2 the
        // program, $3 the voice, $4 the text and $5 the output name. The script exits with
        // render's status, after ls -A and cat have printed the folder and the target.
        QProcess process;
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                       QStringLiteral("sh"), mountPoint, tellwickPath(), voice, m_text, output});
        // Two minutes for the whole script, since the render stops only when the disk fills.
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        // Either wording counts as a report of the full disk.
        QVERIFY2(err.contains(QStringLiteral("No space left")) ||
                     err.contains(QStringLiteral("disk is full")),
                 qPrintable(err));
        // The message names the file asked for, never a temporary one.
        QVERIFY2(err.contains(mountPoint + QLatin1Char('/') + output), qPrintable(err));
        // No path component in the message may start with a dot, so no hidden file name appears.
        QVERIFY2(!err.contains(QStringLiteral("/.")), qPrintable(err));
        // A WAV whose MP3 step failed is kept, as the message says.
        QStringList listing{output};
        // When the message reports a kept WAV, only its file name is added to the expected
        // listing, because ls prints only names.
        const QString kept = QStringLiteral("The WAV file is kept: ");
        if (const qsizetype at = err.indexOf(kept); at >= 0)
            listing << QFileInfo(err.mid(at + kept.size()).trimmed()).fileName();
        // Sorted to match the order of ls for these names. For example, an MP3 row that kept
        // out.wav expects "out.mp3\nout.wav\nprevious\n".
        listing.sort();
        // The final "previous" comes from cat and shows that the user's file still holds what the
        // script wrote before the render.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
                 listing.join(QLatin1Char('\n')) + QStringLiteral("\nprevious\n"));
    }

    // Ctrl-C or a termination in the middle of a render: the previous
    // output stays as it was and no temporary file remains, whatever the
    // step (synthesis, encoding, the workers of a parallel render).
    void interruptKeepsThePreviousOutput_data()
    {
        // Rows cover one job against -j 4 workers, WAV against MP3, and both SIGINT and SIGTERM;
        // the Flite rows use speed 0.
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("signal");
        QTest::newRow("eSpeak NG, WAV, one process, SIGINT")
            << kEnglish << "out.wav" << L({"-j", "1", "--quality", "35"}) << int(SIGINT);
        QTest::newRow("eSpeak NG, MP3, one process, SIGTERM")
            << kEnglish << "out.mp3" << L({"-j", "1", "--channel", "1"}) << int(SIGTERM);
        QTest::newRow("eSpeak NG, MP3, parallel, SIGINT")
            << kEnglish << "out.mp3" << L({"-j", "4", "--channel", "1"}) << int(SIGINT);
        QTest::newRow("eSpeak NG, WAV, parallel, SIGTERM")
            << kEnglish << "out.wav" << L({"-j", "4", "--quality", "35"}) << int(SIGTERM);
        QTest::newRow("Flite, WAV, SIGINT") << kKal << "out.wav" << L({"--speed", "0"}) << int(SIGINT);
        QTest::newRow("Flite, MP3, SIGTERM") << kKal << "out.mp3" << L({"--speed", "0"}) << int(SIGTERM);
    }
    // Puts a marker file at the target, starts a render of the long text and sends the signal once
    // a second file shows up in the folder. Afterwards the marker must be unchanged and the only
    // file left.
    void interruptKeepsThePreviousOutput()
    {
        QFETCH(QString, voice);
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(int, signal);
        const QString dir = freshDir();
        const QString target = dir + QLatin1Char('/') + output;
        QFile previous(target);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("what the user had");
        previous.close();
        QProcess process;
        process.start(tellwickPath(), QStringList{QStringLiteral("render"), QStringLiteral("--voice"), voice} +
                                     options + QStringList{m_longText, QStringLiteral("-o"), target});
        // The folder count below counts hidden files too, so a dot-named file written beside the
        // target also counts.
        QVERIFY(process.waitForStarted());
        // Interrupted while the new output is being written.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dir).entryList(QDir::Files | QDir::Hidden).size() > 1, 20000);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(20000));
        // QProcess reports a process ended by a signal as CrashExit, so this shows the signal, not
        // a normal exit, ended it.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit); // ended by the signal
        QCOMPARE(readAll(target), QByteArray("what the user had"));
        // Exactly one name: nothing the interrupted render started is left behind.
        QCOMPARE(filesIn(dir), QStringList{output});
    }

    // A completed render replaces the previous output in one step; one
    // that fails leaves it.
    void failedRenderKeepsThePreviousOutput()
    {
        // A voice name that does not exist makes the first render fail after the target already
        // exists.
        const QString dir = freshDir();
        const QString target = dir + QStringLiteral("/out.mp3");
        QFile previous(target);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("what the user had");
        previous.close();
        const ProgramRun failed = render({QStringLiteral("--voice"), QStringLiteral("No Such Voice"), m_text,
                                   QStringLiteral("-o"), target});
        QCOMPARE(failed.exitCode, 1);
        QCOMPARE(readAll(target), QByteArray("what the user had"));
        // The second render uses a real voice and must replace the marker with a real MP3.
        const ProgramRun done = render({QStringLiteral("--voice"), kEnglish, m_text, QStringLiteral("-o"), target});
        QCOMPARE(done.exitCode, 0);
        // The marker text is not audio, so a successful probe shows the file was replaced.
        QVERIFY(audioprobe::probe(target).ok);
        // The replacement leaves no second file in the folder.
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("out.mp3")});
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestRenderVerb)
#include "tst_renderverb.moc"
