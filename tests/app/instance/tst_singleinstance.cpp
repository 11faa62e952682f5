// One voxdesk per user: the open request a second start sends, and the
// start itself against a running program, a socket left by a crashed one,
// a regular file in the socket's place and a folder of another user.

#include "app/instance/InstanceHandoff.h"
#include "app/instance/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tw;
using namespace tw::instance;

namespace {

// A socket file nobody listens on any more, as a killed program leaves it.
bool leaveStaleSocket(const QString& path)
{
    // The socket is bound, which creates its file, and closed without listening; the file stays,
    // but nothing can connect to it any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // qstrncpy always ends the name with a terminator, so a path longer than sun_path is cut
    // short; the temporary paths used here must fit.
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    // Reports success only if bind worked and the socket file is really there.
    return bound && QFile::exists(path);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestRoundTrip_data()
    {
        // The file names include a line break, a leading dash, a space and Cyrillic letters, and
        // each must come back unchanged from encoding and decoding.
        QTest::addColumn<bool>("show");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("show, no files") << true << QStringList{};
        QTest::newRow("minimize") << false << QStringList{};
        QTest::newRow("two files") << true << QStringList{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b c.pdf")};
        QTest::newRow("line break and dash")
            << true << QStringList{QStringLiteral("/tmp/new\nline.txt"), QStringLiteral("/tmp/-dash.txt")};
        QTest::newRow("not Latin") << true << QStringList{QStringLiteral("/tmp/привет.txt")};
    }
    void requestRoundTrip()
    {
        QFETCH(bool, show);
        QFETCH(QStringList, files);
        const auto decoded = DecodeOpenRequest(EncodeOpenRequest({show, files}));
        QVERIFY(decoded);
        QCOMPARE(decoded->show, show);
        QCOMPARE(decoded->files, files);
    }

    void brokenRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<quint32>("code");
        // Taken together, the rows show the accepted shape: the message WM_COPYDATA, the code
        // CD_OPEN_FILES, and a payload of "show" followed by NUL-terminated absolute paths. Each
        // row breaks one rule, and the last breaks only the code.
        QTest::newRow("unterminated") << QByteArray("show\0/tmp/a", 11) << CD_OPEN_FILES;
        QTest::newRow("unknown mode") << QByteArray("hide\0", 5) << CD_OPEN_FILES;
        QTest::newRow("relative path") << QByteArray("show\0a.txt\0", 11) << CD_OPEN_FILES;
        QTest::newRow("empty path") << QByteArray("show\0\0", 6) << CD_OPEN_FILES;
        QTest::newRow("empty") << QByteArray() << CD_OPEN_FILES;
        QTest::newRow("the band's code") << QByteArray("show\0", 5) << quint32(0);
    }
    void brokenRequestsAreRefused()
    {
        QFETCH(QByteArray, payload);
        QFETCH(quint32, code);
        handoff::Frame frame;
        frame.message = handoff::WM_COPYDATA;
        frame.code = code;
        frame.payload = payload;
        QVERIFY(!DecodeOpenRequest(frame));
    }

    void relativeNamesAreMadeWhole()
    {
        // A relative name is made absolute against the current folder when the request is made,
        // not when it is received.
        const OpenRequest request = MakeOpenRequest(true, {QStringLiteral("a.txt")});
        QCOMPARE(request.files, QStringList{QDir::current().absoluteFilePath(QStringLiteral("a.txt"))});
    }

    void startRoles_data()
    {
        QTest::addColumn<QString>("leftBehind");
        QTest::newRow("nothing there") << "";
        QTest::newRow("a crashed program's socket") << "socket";
        QTest::newRow("a regular file") << "file";
    }
    // Whatever was left at the socket path, whether nothing, a dead socket or a regular file, the
    // first Start must become First; a second instance started afterwards must hand over its files
    // and be received exactly once.
    void startRoles()
    {
        QFETCH(QString, leftBehind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tellwick/voxdesk.sock"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tellwick"))));
        // The folder is given to its owner alone (0700), as a private runtime folder would be.
        QFile::setPermissions(dir.filePath(QStringLiteral("tellwick")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (leftBehind == QLatin1String("socket"))
            QVERIFY(leaveStaleSocket(path));
        if (leftBehind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SingleInstance first(path);
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        QList<OpenRequest> received;
        // Collects every frame that decodes as an open request and answers each frame as handled.
        first.SetHandler([&received](const handoff::Frame& frame) -> std::optional<handoff::Frame> {
            if (auto request = DecodeOpenRequest(frame))
                received.append(*request);
            return handoff::Frame::handled();
        });

        // A second start, on a thread of its own as it would be in its own
        // process: it hands over and is done.
        std::atomic<int> role{-1};
        const QStringList files{QStringLiteral("/tmp/one.txt"), QStringLiteral("/tmp/two\n.txt")};
        std::thread second([&] {
            SingleInstance other(path);
            role = int(other.Start({true, files}));
        });
        // QTRY_VERIFY keeps processing this thread's events while it waits, so the first instance
        // gets the chance to take the frame.
        QTRY_VERIFY_WITH_TIMEOUT(role != -1, 15000);
        second.join();
        QCOMPARE(role.load(), int(SingleInstance::Role::HandedOver));
        // Exactly one request arrives, carrying the files with their line break intact and show
        // set.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.front().files, files);
        QVERIFY(received.front().show);
    }

    void aFolderOfAnotherUserMeansAlone()
    {
        // Only root can give the folder away, so the test is skipped for other users.
        if (::geteuid() != 0)
            QSKIP("needs root to give the folder to another user");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("tellwick"));
        QVERIFY(QDir().mkpath(folder));
        // Hands the folder to user and group 65534, so the folder holding the socket belongs to
        // someone else.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        SingleInstance start(folder + QStringLiteral("/voxdesk.sock"));
        // With the folder owned by another user, Start neither serves nor hands over: it gives
        // Alone and sets an error string.
        QCOMPARE(start.Start({}), SingleInstance::Role::Alone);
        QVERIFY(!start.errorString().isEmpty());
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
