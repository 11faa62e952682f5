/*
 * Runs tellwick import and checks what it writes: the plain form gives each document's text
 * followed by a form-feed line, the --json form an array of path, title and text objects in input
 * order, and failures give their exit status with a message naming the cause. Every file comes
 * from the import test data folder through DataFile, and Tellwick prepends the verb to the
 * arguments.
 */
#include "ProgramRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tw::test;

namespace {

QString DataFile(const char* name)
{
    // QLatin1String suits the ASCII names the tests pass.
    return QStringLiteral(TW_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

// tellwick import with `args`; the exit code is -1 when it crashed.
ProgramRun Tellwick(const QStringList& args)
{
    return runTellwick(QStringList{QStringLiteral("import")} + args);
}

} // namespace

class TestImportVerb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainFormSeparatesDocumentsWithFormFeedLines()
    {
        const ProgramRun run = Tellwick({DataFile("alternative.eml"), DataFile("upper.TXT")});
        QCOMPARE(run.exitCode, 0);
        // Two files give three documents: the alternative mail yields its plain and its HTML part
        // as separate texts, each followed by "\f" on a line of its own.
        QCOMPARE(run.out, QByteArray("Hello in plain text.\n\f\nHello in HTML.\n\f\n"
                                     "Upper-case extension\nsecond line\n\f\n"));
        QVERIFY(run.err.isEmpty());
    }

    void jsonFormKeepsOrderAndUtf8()
    {
        const ProgramRun run = Tellwick({QStringLiteral("--json"), DataFile("paragraphs.rtf"),
                                  DataFile("nested.eml")});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray array = json.array();
        // One RTF and one mail give four entries, so nested.eml yields three texts, the last being
        // its outer part.
        QCOMPARE(array.size(), 4);
        const QJsonObject first = array.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("path")).toString(), DataFile("paragraphs.rtf"));
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("paragraphs.rtf"));
        QVERIFY(first.value(QStringLiteral("text")).toString().contains(QStringLiteral("café")));
        QCOMPARE(array.at(3).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Outer text part."));
        // QJsonObject orders keys alphabetically (path, text, title), so the written order path,
        // title, text can only be checked in the raw bytes; indexOf finds the first object's keys.
        QVERIFY(run.out.indexOf("\"path\"") < run.out.indexOf("\"title\""));
        QVERIFY(run.out.indexOf("\"title\"") < run.out.indexOf("\"text\""));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage errors end with status 2, errors about a file with 1.
        QTest::newRow("no file") << QStringList{} << 2 << QStringLiteral("Usage");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--xml"), DataFile("upper.TXT")}
                                        << 2 << QStringLiteral("unknown option");
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/a.txt")} << 1
                                      << QStringLiteral("/nonexistent/a.txt");
        QTest::newRow("not a pdf") << QStringList{DataFile("not-a-pdf.pdf")} << 1
                                   << QStringLiteral("pdftotext failed");
        QTest::newRow("other extension") << QStringList{DataFile("note.xyz")} << 1
                                         << QStringLiteral("note.xyz");
        // One file that fails makes the whole run end with status 1.
        QTest::newRow("one bad file among good ones")
            << QStringList{DataFile("upper.TXT"), QStringLiteral("/nonexistent/b.eml")} << 1
            << QStringLiteral("/nonexistent/b.eml");
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const ProgramRun run = Tellwick(args);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void optionLikeFileNameAfterDoubleDash()
    {
        // After "--", "--json.txt" is a file name, not the --json option; no such file exists, so
        // status 1 and a message naming it.
        const ProgramRun run = Tellwick({QStringLiteral("--"), QStringLiteral("--json.txt")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("--json.txt")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestImportVerb)
#include "tst_importverb.moc"
