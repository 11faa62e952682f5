// tellwick given hostile or odd input, as a careful tester gives it: endless
// and blocking sources, an output that is the input, out-of-range options,
// signals. Each case must end promptly with the right status and a message
// that says what is wrong.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every case starts this binary with an environment of its own (see startTellwick).
const QString kTellwick = QStringLiteral(TW_BUILD_BIN_DIR "/tellwick");
const QString kEnglish = QStringLiteral("English (America) (SAPI5)");
const QString kKal = QStringLiteral("Kal (SAPI4)");
// Written into both text.txt and same.wav, so same.wav holds known bytes that refusedPromptly
// compares before and after each run.
const QByteArray kSentence = "A short sentence to read. ";

// The outcome of one tellwick process as finish gathers it.
struct Run
{
    // True only when the process ended within the wait; false means finish had to kill it.
    bool finished = false;
    // The exit code after a normal exit, and -1 after a crash or a kill, a value no row expects.
    int status = -1;
    QByteArray out;
    QString err;
};

// Every "@" in an argument stands for the case's own folder.
QStringList inFolder(const QStringList& args, const QString& folder)
{
    // Each argument is copied before replace, so `args` is left as it is; "@/text.txt" with folder
    // "/tmp/r/3" becomes "/tmp/r/3/text.txt".
    QStringList result;
    for (const QString& arg : args)
        result << QString(arg).replace(QLatin1Char('@'), folder);
    return result;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written; prepare does not look at the
    // result.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fixtures a case may ask for, made in its folder.
void prepare(const QString& folder, const QString& fixture)
{
    // XDG_CONFIG_HOME points at this config folder (startTellwick), so the Tellwick.conf made
    // below is the settings file the run finds.
    QDir().mkpath(folder + QStringLiteral("/config/Varrow"));
    writeFile(folder + QStringLiteral("/text.txt"), kSentence);
    // same.wav holds text, not audio; the output rows give it as input and then check that its
    // bytes are untouched.
    writeFile(folder + QStringLiteral("/same.wav"), kSentence);
    // Only punctuation and white space, for the rows that expect nothing sayable.
    writeFile(folder + QStringLiteral("/dots.txt"), "... ?! \"()\"\n");
    if (fixture == QLatin1String("fifo")) {
        // A failing QVERIFY here records the failure and returns from prepare only; the calling
        // test goes on.
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.txt")).constData(), 0600) == 0);
    } else if (fixture == QLatin1String("settings fifo")) {
        // A settings file that is a FIFO with no writer would block a reader that opens it.
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/config/Varrow/Tellwick.conf"))
                             .constData(),
                         0600) == 0);
    } else if (fixture == QLatin1String("settings forged")) {
        // A serialised value whose length field asks Qt for gigabytes.
        writeFile(folder + QStringLiteral("/config/Varrow/Tellwick.conf"),
                  "[Output]\nBitrate=@Variant(\\0\\0\\0\\=12x7)\n");
    } else if (fixture == QLatin1String("sparse")) {
        // An empty fixture name, as signalsEndSpeaking passes, matches no branch and makes only
        // the common files above.
        QFile file(folder + QStringLiteral("/sparse.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30)); // 1 GB that takes no disk
    } else if (fixture == QLatin1String("links")) {
        // soft.wav and hard.wav name the same file as same.wav by other paths, for the rows whose
        // output reaches the input through a link.
        QVERIFY(QFile::link(folder + QStringLiteral("/same.wav"), folder + QStringLiteral("/soft.wav")));
        QVERIFY(::link(QFile::encodeName(folder + QStringLiteral("/same.wav")).constData(),
                       QFile::encodeName(folder + QStringLiteral("/hard.wav")).constData()) == 0);
    }
}

// An empty `input` leaves standard input as QProcess sets it by default; otherwise the file is fed
// to it.
void startTellwick(QProcess& process, const QString& folder, const QStringList& args,
                   const QString& input)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings are read from the case's folder only, so a user's own settings cannot change what a
    // case sees.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    // Temporary files land in the case's folder too, where interruptedImportEndsConverter checks
    // that none are left.
    env.insert(QStringLiteral("TMPDIR"), folder);
    process.setProcessEnvironment(env);
    // Must be set before start, since QProcess applies it when it launches the program.
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(kTellwick, args);
}

Run finish(QProcess& process, int waitMs)
{
    Run run;
    // After a timeout the process is killed and waited for again with QProcess's default wait.
    run.finished = process.waitForFinished(waitMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // Expected statuses like 128 + signal therefore require tellwick to exit by itself with that
    // code, not die of the signal.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read once the process has ended, so these hold all it wrote.
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Processes whose environment holds `marker` (children inherit it).
QList<qint64> processesMarked(const QByteArray& marker)
{
    // Works only where /proc exists, as on Linux.
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Only numeric entries in /proc are processes.
        if (!isPid)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Processes that ended meanwhile or whose files cannot be opened are passed over.
        if (!environ.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The state letter follows the ") " closing the command name; lastIndexOf copes with a
        // name holding ")": in "1234 (sh) Z 1 ..." it picks "Z".
        const bool zombie = line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        // Zombies have ended and only wait to be reaped, so they do not count; the marker must
        // match a whole environment entry.
        if (!zombie && environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Numbers the case folders 1, 2, 3 ... inside m_root, which QTemporaryDir removes when the
    // test object goes.
    int m_case = 0;

    QString freshFolder()
    {
        const QString folder = m_root.filePath(QString::number(++m_case));
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void refusedPromptly_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input"); // a file fed as standard input
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        // Prefix the verb to the options and files of a row.
        const auto speak = [](std::initializer_list<QString> more) {
            return QStringList{QStringLiteral("speak")} + QStringList(more);
        };
        const auto render = [](std::initializer_list<QString> more) {
            return QStringList{QStringLiteral("render")} + QStringList(more);
        };
        // The "@" stands for the case's folder (inFolder).
        const QString in = QStringLiteral("@/text.txt");
        const QString o = QStringLiteral("-o"), wav = QStringLiteral("@/out.wav");
        const QString dash = QStringLiteral("-");

        // Endless and oversized input stops at the limit Open applies.
        QTest::newRow("speak, endless standard input")
            << "" << speak({dash}) << "/dev/zero" << 1 << "larger than the limit of 128.0 MB";
        // The render verb must stop at the same limit as speak.
        QTest::newRow("render, endless standard input")
            << "" << render({dash, o, wav}) << "/dev/zero" << 1 << "larger than the limit of 128.0 MB";
        // A device given by name must be refused instead of read.
        QTest::newRow("speak, a device") << "" << speak({QStringLiteral("/dev/zero")}) << "" << 1
                                         << "it is a device, not a regular file";
        QTest::newRow("render, a device") << "" << render({QStringLiteral("/dev/zero"), o, wav}) << ""
                                          << 1 << "it is a device, not a regular file";
        // Only "too large" is matched, not the full limit message.
        QTest::newRow("speak, 1 GB sparse file")
            << "sparse" << speak({QStringLiteral("@/sparse.txt")}) << "" << 1 << "too large";
        QTest::newRow("import, 1 GB sparse file")
            << "sparse" << QStringList{QStringLiteral("import"), QStringLiteral("@/sparse.txt")} << ""
            << 1 << "too large";

        // A FIFO without a writer would block for ever.
        QTest::newRow("import, a FIFO") << "fifo"
                                        << QStringList{QStringLiteral("import"), QStringLiteral("@/fifo.txt")}
                                        << "" << 1 << "it is a pipe (FIFO), not a regular file";
        // The speak row matches a shorter message than the import row.
        QTest::newRow("speak, a FIFO") << "fifo" << speak({QStringLiteral("@/fifo.txt")}) << "" << 1
                                       << "it is a pipe (FIFO)";
        // Status 0: a bad settings file does not stop the render, so only the warning on standard
        // error is looked for.
        QTest::newRow("settings file is a FIFO")
            << "settings fifo" << render({in, o, wav}) << "" << 0
            << "Tellwick.conf\" is not a regular file";
        QTest::newRow("settings file holds a forged serialised value")
            << "settings forged" << render({in, o, wav}) << "" << 0
            << "Tellwick.conf\" holds a serialised value";

        // The output must not be the input, under any name.
        QTest::newRow("render, output is the input")
            << "" << render({QStringLiteral("@/same.wav"), o, QStringLiteral("@/same.wav")}) << "" << 1
            << "it is the input file";
        // Through a symbolic link the output path differs from the input path in its text.
        QTest::newRow("render, output through a symbolic link")
            << "links" << render({QStringLiteral("@/same.wav"), o, QStringLiteral("@/soft.wav")}) << ""
            << 1 << "it is the input file";
        // Here the names differ and the output path holds "./", so comparing path strings cannot
        // catch it.
        QTest::newRow("render, output through a hard link")
            << "links" << render({QStringLiteral("@/hard.wav"), o, QStringLiteral("@/./same.wav")}) << ""
            << 1 << "it is the input file";

        // --rate and --volume are checked like the other options.
        QTest::newRow("render, negative volume")
            << "" << render({QStringLiteral("--volume"), QStringLiteral("-5"), in, o, wav}) << "" << 2
            << "--volume does not accept '-5'";
        QTest::newRow("speak, volume past 100")
            << "" << speak({QStringLiteral("--volume"), QStringLiteral("101"), in}) << "" << 2
            << "--volume does not accept '101'";
        // The allowed range depends on the voice and is named in the message.
        QTest::newRow("speak, eSpeak NG rate 999")
            << "" << speak({QStringLiteral("--voice"), kEnglish, QStringLiteral("--rate"), QStringLiteral("999"), in})
            << "" << 2 << "--rate does not accept '999' (this voice takes -10..10)";
        QTest::newRow("render, Flite rate 0 words per minute")
            << "" << render({QStringLiteral("--voice"), kKal, QStringLiteral("--rate"), QStringLiteral("0"), in, o, wav})
            << "" << 2 << "--rate does not accept '0'";

        // Nothing sayable is a failure, not an empty file.
        QTest::newRow("render, Flite WAV of punctuation only")
            << "" << render({QStringLiteral("--voice"), kKal, QStringLiteral("@/dots.txt"), o, wav}) << "" << 1
            << "could be spoken by this voice";
        QTest::newRow("render, Flite MP3 of punctuation only")
            << "" << render({QStringLiteral("--voice"), kKal, QStringLiteral("@/dots.txt"), o, QStringLiteral("@/out.mp3")})
            << "" << 1 << "could be spoken by this voice";
    }
    void refusedPromptly()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Each row gets a fresh folder, so fixtures and outputs of other rows cannot interfere.
        const QString folder = freshFolder();
        prepare(folder, fixture);
        // Read before the run, so an output written through any link to same.wav shows in the
        // comparison after it.
        const QByteArray sameBefore = readFile(folder + QStringLiteral("/same.wav"));

        QProcess process;
        startTellwick(process, folder, inFolder(args, folder), input);
        // Generous: reading 128 MiB of endless input up to the limit takes
        // a sanitizer build on a busy machine well over the usual seconds.
        const Run run = finish(process, 120000);
        // Matching the expected text of standard error shows why a run was refused.
        QVERIFY2(run.finished, "tellwick did not end");
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readFile(folder + QStringLiteral("/same.wav")), sameBefore);
        // Rows with status 0 render normally and do write out.wav, so only refused runs are
        // checked for missing outputs.
        if (status != 0) {
            QVERIFY(!QFile::exists(folder + QStringLiteral("/out.wav")));
            QVERIFY(!QFile::exists(folder + QStringLiteral("/out.mp3")));
        }
    }

    // The converter runs in a process group of its own, which the terminal's
    // Ctrl-C does not reach: tellwick must end it and remove its folder.
    void interruptedImportEndsConverter_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow(".doc, SIGINT") << "paragraphs.doc" << int(SIGINT);
        QTest::newRow(".doc, SIGTERM") << "paragraphs.doc" << int(SIGTERM);
    }
    void interruptedImportEndsConverter()
    {
        QFETCH(QString, file);
        QFETCH(int, signalNumber);
        const QString folder = freshFolder();
        // Unique to this test process and folder: "TW_TEST_MARKER=<pid>-<folder>".
        const QByteArray marker = "TW_TEST_MARKER=" + QByteArray::number(::getpid()) + "-" + folder.toUtf8();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), folder);
        // mid(15) drops the 15 characters "TW_TEST_MARKER=", so the child's environment entry
        // equals `marker` exactly.
        env.insert(QStringLiteral("TW_TEST_MARKER"), QString::fromUtf8(marker.mid(15)));
        process.setProcessEnvironment(env);
        process.start(kTellwick, {QStringLiteral("import"), QStringLiteral(TW_TEST_DATA_DIR "/import/") + file});
        // The converter is running once a process besides tellwick carries the
        // marker (LibreOffice may take long to come up on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(processesMarked(marker).size() > 1 || process.state() == QProcess::NotRunning,
                                 120000);
        // If the wait ended because tellwick was no longer running, there is nothing to interrupt.
        QVERIFY2(process.state() == QProcess::Running, "the conversion ended before it could be interrupted");
        // The event loop keeps running during this wait.
        QTest::qWait(300);
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        const Run run = finish(process, 10000);
        QVERIFY2(run.finished, "tellwick did not end");
        // A shell reports a signal's end as 128 + its number: 130 for SIGINT (2), 143 for SIGTERM
        // (15).
        QCOMPARE(run.status, 128 + signalNumber);
        // An empty list means no marked process is left, neither tellwick nor the converter;
        // polled for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(processesMarked(marker), QList<qint64>{}, 5000);
        // Nothing of tellwick's nor of the converter's own ("lu*.tmp").
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    // Ctrl-C and SIGTERM stop the speech at once and end the program with the
    // status a shell expects.
    void signalsEndSpeaking_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("eSpeak NG, SIGINT") << kEnglish << int(SIGINT);
        QTest::newRow("eSpeak NG, SIGTERM") << kEnglish << int(SIGTERM);
        QTest::newRow("Flite, SIGINT") << kKal << int(SIGINT);
    }
    void signalsEndSpeaking()
    {
        QFETCH(QString, voice);
        QFETCH(int, signalNumber);
        const QString folder = freshFolder();
        prepare(folder, {});
        // 200 copies of the 26-byte sentence: 5200 bytes of text.
        writeFile(folder + QStringLiteral("/long.txt"), kSentence.repeated(200));

        QProcess process;
        // The empty input leaves standard input as it is.
        startTellwick(process, folder,
                      {QStringLiteral("speak"), QStringLiteral("--voice"), voice, QStringLiteral("--events"),
                       folder + QStringLiteral("/long.txt")},
                      {});
        // Speaking has begun once the first word is heard.
        QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 0 || process.state() == QProcess::NotRunning,
                                 30000);
        // A run that already ended spoke the text through or failed before the signal could be
        // tested.
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        // Only 5 s to end, where the import case allows 10 s.
        const Run run = finish(process, 5000);
        QVERIFY2(run.finished, "tellwick went on speaking after the signal");
        QCOMPARE(run.status, 128 + signalNumber);
    }
};

// A core application without a GUI.
QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
