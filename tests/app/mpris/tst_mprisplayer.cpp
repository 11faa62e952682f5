// The media player's mapping of Play, Pause, PlayPause and Stop onto the
// reading commands, by the reading's state; and that it stays off the bus
// where there is no session bus.

#include "app/mpris/MprisPlayer.h"

#include <QTest>

using namespace tw;
using namespace tw::mpris;

class TestMprisPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the reading's status, the request made to the player, and the host commands
    // expected, joined with commas; an empty string means no command. Resuming from pause is done
    // by the toggle, so Play when paused expects "pause".
    void mapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("calls"); // the host's commands, in order
        // Statuses travel as int because the column is int; mapping turns them back into
        // PlaybackStatus.
        const int stopped = int(PlaybackStatus::Stopped);
        const int playing = int(PlaybackStatus::Playing);
        const int paused = int(PlaybackStatus::Paused);
        QTest::newRow("Play when stopped speaks") << stopped << "Play" << "speak";
        QTest::newRow("Play when paused resumes") << paused << "Play" << "pause";
        QTest::newRow("Play when playing does nothing") << playing << "Play" << "";
        QTest::newRow("Pause when playing pauses") << playing << "Pause" << "pause";
        QTest::newRow("Pause when paused stays paused") << paused << "Pause" << "";
        QTest::newRow("Pause when stopped does nothing") << stopped << "Pause" << "";
        QTest::newRow("PlayPause when stopped speaks") << stopped << "PlayPause" << "speak";
        QTest::newRow("PlayPause when playing pauses") << playing << "PlayPause" << "pause";
        QTest::newRow("PlayPause when paused resumes") << paused << "PlayPause" << "pause";
        QTest::newRow("Stop when playing stops") << playing << "Stop" << "stop";
        QTest::newRow("Stop when paused stops") << paused << "Stop" << "stop";
        QTest::newRow("Stop when stopped does nothing") << stopped << "Stop" << "";
    }
    void mapping()
    {
        QFETCH(int, status);
        QFETCH(QString, request);
        QFETCH(QString, calls);
        QStringList made;
        PlayerHost host;
        // The status is captured by value, so it stays fixed for the whole row.
        host.status = [status] { return PlaybackStatus(status); };
        host.speak = [&made] { made.append(QStringLiteral("speak")); };
        host.togglePause = [&made] { made.append(QStringLiteral("pause")); };
        host.stop = [&made] { made.append(QStringLiteral("stop")); };
        MprisPlayer player(host);
        // With the default connection type and the player on this thread, the functor runs at
        // once. Whatever the player queues for later is still pending when it returns.
        QMetaObject::invokeMethod(&player, [&] {
            if (request == QLatin1String("Play"))
                player.Play();
            else if (request == QLatin1String("Pause"))
                player.Pause();
            else if (request == QLatin1String("PlayPause"))
                player.PlayPause();
            else
                player.Stop();
        });
        // The commands run after the bus call has been answered.
        QVERIFY(made.isEmpty());
        // Delivers the queued commands. The joined list then checks both which commands ran and
        // their order.
        QCoreApplication::processEvents();
        QCOMPARE(made.join(QLatin1Char(',')), calls);
    }

    // Title metadata comes from host.title under the "xesam:title" key, and a paused status still
    // allows Play.
    void titleAndStatusText()
    {
        PlayerHost host;
        host.title = [] { return QStringLiteral("notes.txt"); };
        host.status = [] { return PlaybackStatus::Paused; };
        MprisPlayer player(host);
        QCOMPARE(player.metadata().value(QStringLiteral("xesam:title")).toString(),
                 QStringLiteral("notes.txt"));
        QCOMPARE(StatusText(player.status()), QStringLiteral("Paused"));
        QVERIFY(player.canPlay()); // paused: Play resumes
    }

    void noSessionBusMeansNoPlayer()
    {
        // An empty session bus address leaves no bus to reach, so Register must fail and say why
        // in the reason string.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "");
        MprisPlayer player(PlayerHost{});
        QString reason;
        QVERIFY(!player.Register(&reason));
        QVERIFY(reason.contains(QStringLiteral("no D-Bus session bus")));
        QVERIFY(!player.isRegistered());
        // Only that Refresh returns on an unregistered player is checked.
        player.Refresh(); // harmless off the bus
    }
};

// Needs only a QCoreApplication, since no widgets are made.
QTEST_GUILESS_MAIN(TestMprisPlayer)
#include "tst_mprisplayer.moc"
