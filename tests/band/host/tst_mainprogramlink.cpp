// EnsureMainProgram's wait for the main window: a window that shows up
// 19.9 s after the start is taken, one after 20 s is not, and the host's
// own events keep running while it waits.

#include "band/handoff/HandoffServer.h"
#include "band/host/MainProgramLink.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tw;

class tst_MainProgramLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runningProgramIsFoundAtOnce();
    void waitBoundary();
};

void tst_MainProgramLink::runningProgramIsFoundAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tellwick/voxdesk.sock");
    handoff::HandoffServer server(nullptr);
    QCOMPARE(server.listen(path), handoff::HandoffServer::ListenResult::Listening);
    // The program must not be started: a missing one shows it would be.
    band::MainProgramLink link(path, dir.path() + QStringLiteral("/no-such-program"));
    int outcome = -1;
    link.ensure({}, [&](bool found) { outcome = found; });
    QCOMPARE(outcome, 1);
}

// Both cases run side by side with the real 20 000 ms limit. The started
// program is a stand-in that exits at once; the main window is this test's
// own listener, opened when the case says.
void tst_MainProgramLink::waitBoundary()
{
    QTemporaryDir dir;
    struct Case
    {
        int appearsAfterMs;
        bool expectFound;
        QString path;
        std::unique_ptr<handoff::HandoffServer> server;
        std::unique_ptr<band::MainProgramLink> link;
        int outcome = -1;
        qint64 decidedAtMs = -1;
    };
    Case cases[2];
    cases[0].appearsAfterMs = 19900;
    cases[0].expectFound = true;
    cases[1].appearsAfterMs = 20400;
    cases[1].expectFound = false;
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    QTimer ticker; // the host's other work goes on meanwhile
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(100);
    for (int i = 0; i < 2; ++i) {
        Case& c = cases[i];
        c.path = dir.path() + QStringLiteral("/%1/voxdesk.sock").arg(i);
        c.link = std::make_unique<band::MainProgramLink>(c.path, QStringLiteral("/bin/true"));
        c.link->ensure({QStringLiteral("/minimize")}, [&c, &clock](bool found) {
            c.outcome = found;
            c.decidedAtMs = clock.elapsed();
        });
        QVERIFY(c.link->waiting());
        QTimer::singleShot(c.appearsAfterMs, Qt::PreciseTimer, this, [&c] {
            c.server = std::make_unique<handoff::HandoffServer>(nullptr);
            c.server->listen(c.path);
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(cases[0].outcome >= 0 && cases[1].outcome >= 0, 40000);
    QCOMPARE(bool(cases[0].outcome), true);
    QVERIFY(cases[0].decidedAtMs >= 19900);
    QCOMPARE(bool(cases[1].outcome), false);
    QVERIFY(cases[1].decidedAtMs >= 20000 && cases[1].decidedAtMs < 20400);
    QVERIFY(ticks > 150);
}

QTEST_GUILESS_MAIN(tst_MainProgramLink)
#include "tst_mainprogramlink.moc"
