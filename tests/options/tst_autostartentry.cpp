/*
 * Qt Test cases for the autostart desktop entry helpers. They check the path derived from
 * XDG_CONFIG_HOME, the Exec value built by AutostartExecValue for awkward program paths, and
 * UpdateAutostartEntry against a temporary directory: it writes, keeps or removes the file
 * depending on the login flag and on whose program the existing entry starts. ReadAutostartExec is
 * used to read back the Exec line that was written.
 */
#include "options/core/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tw::AutostartResult;

Q_DECLARE_METATYPE(tw::AutostartResult)

namespace {

// QVERIFY in a void helper returns only from this helper, so a failed open is reported but the
// calling case goes on.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected path is built straight from the environment variable, so this case checks that
    // the path is derived from XDG_CONFIG_HOME and nothing else.
    void entryFollowsXdgConfigHome()
    {
        QCOMPARE(tw::AutostartEntryPath(), qEnvironmentVariable("XDG_CONFIG_HOME") +
                                               QStringLiteral("/autostart/tellwick.desktop"));
    }

    // A path must reach the program intact through both layers of escaping
    // (the entry's value, then the Exec quoting), whatever characters it has.
    void execValue_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/voxdesk"
                               << "\"/usr/bin/voxdesk\" /minimize";
        QTest::newRow("spaces") << "/opt/Tell wick/voxdesk"
                                << "\"/opt/Tell wick/voxdesk\" /minimize";
        // The quote and the dollar are first escaped with a backslash for the Exec quoting, and
        // that backslash is then doubled by the entry value escaping, so each of them ends up
        // preceded by two backslashes.
        QTest::newRow("quote and dollar") << "/home/u/a\"b$HOME/voxdesk"
                                          << "\"/home/u/a\\\\\"b\\\\$HOME/voxdesk\" /minimize";
        QTest::newRow("backquote") << "/x/`id`/voxdesk"
                                   << "\"/x/\\\\`id\\\\`/voxdesk\" /minimize";
        // A percent sign is doubled so that "%u" is not taken as a field code when the Exec line
        // is expanded.
        QTest::newRow("percent is no field code") << "/x/100%u/voxdesk"
                                                  << "\"/x/100%%u/voxdesk\" /minimize";
        // One backslash becomes two under the Exec quoting, and each of those doubles again in the
        // value, giving four.
        QTest::newRow("backslash") << "/x/a\\b/voxdesk"
                                   << "\"/x/a\\\\\\\\b/voxdesk\" /minimize";
    }
    void execValue()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(tw::AutostartExecValue(program), exec);
    }

    void loginOnAndOff_data()
    {
        QTest::addColumn<QByteArray>("existing"); // "-" for no file
        QTest::addColumn<bool>("login");
        QTest::addColumn<AutostartResult>("result");
        QTest::addColumn<bool>("ours"); // the file now starts our program
        QTest::addColumn<bool>("exists");
        // The entry of another program has a valid Exec line, so UpdateAutostartEntry must
        // recognise it as not ours rather than as incomplete.
        const QByteArray other("[Desktop Entry]\nType=Application\nExec=\"/usr/bin/other\" /x\n");
        QTest::newRow("no entry, login on")
            << QByteArray("-") << true << AutostartResult::Written << true << true;
        QTest::newRow("another program's entry is left alone")
            << other << true << AutostartResult::LeftAlone << false << true;
        QTest::newRow("entry without Exec is completed")
            << QByteArray("[Desktop Entry]\nType=Application\nName=x\n") << true
            << AutostartResult::Written << true << true;
        QTest::newRow("empty Exec is completed") << QByteArray("[Desktop Entry]\nExec=\n") << true
                                                 << AutostartResult::Written << true << true;
        // Only an Exec key inside the "[Desktop Entry]" group counts; one in an action group
        // leaves the entry incomplete, so it is rewritten.
        QTest::newRow("Exec of another group does not count")
            << QByteArray("[Desktop Action x]\nExec=/bin/true\n") << true
            << AutostartResult::Written << true << true;
        // Turning login off removes the file whatever program it starts.
        QTest::newRow("login off removes even another program's entry")
            << other << false << AutostartResult::Removed << false << false;
        QTest::newRow("login off without entry")
            << QByteArray("-") << false << AutostartResult::Removed << false << false;
    }
    void loginOnAndOff()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, login);
        QFETCH(AutostartResult, result);
        QFETCH(bool, ours);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        // The "autostart" folder is not created when there is no existing entry, so
        // UpdateAutostartEntry must make it itself when writing.
        const QString path = dir.filePath(QStringLiteral("autostart/tellwick.desktop"));
        if (existing != "-") {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("autostart")));
            writeFile(path, existing);
        }
        const QString program = QStringLiteral("/opt/tellwick/voxdesk");
        QCOMPARE(tw::UpdateAutostartEntry(login, program, path), result);
        QCOMPARE(QFile::exists(path), exists);
        // "ours" is decided by comparing the Exec value read back with the value this program
        // would write. A removed file must therefore not read back as that value.
        QCOMPARE(tw::ReadAutostartExec(path) == tw::AutostartExecValue(program), ours);
        // A left-alone entry must be byte-for-byte unchanged, not merely still pointing at another
        // program.
        if (result == AutostartResult::LeftAlone)
            QCOMPARE(readFile(path), existing);
    }

    // Creating the folder fails because a plain file already has its name, and
    // UpdateAutostartEntry must report Failed instead of writing elsewhere.
    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // "autostart" is a file here, so the folder cannot be made.
        writeFile(dir.filePath(QStringLiteral("autostart")), "x");
        const QString path = dir.filePath(QStringLiteral("autostart/tellwick.desktop"));
        QCOMPARE(tw::UpdateAutostartEntry(true, QStringLiteral("/x/voxdesk"), path),
                 AutostartResult::Failed);
    }
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostartentry.moc"
