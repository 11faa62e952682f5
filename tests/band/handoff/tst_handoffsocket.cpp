// The hand-off socket with a real server and client: replies on the same
// connection, large and odd texts, refusals of broken and foreign peers.

#include "band/handoff/HandoffClient.h"
#include "band/handoff/HandoffServer.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using namespace tw::handoff;

namespace {

// A client on its own thread, since client calls block while the server's
// thread must keep its event loop turning.
template <typename Fn>
auto onClientThread(Fn fn)
{
    using R = decltype(fn());
    // Value-initialised so that a lambda returning a bool or an optional starts from false or
    // empty. The worker thread writes it, and it is read only after the join.
    R result{};
    // The thread body captures fn and result by reference, and both outlive the thread because it
    // is joined below.
    QThread* thread = QThread::create([&] { result = fn(); });
    thread->start();
    // qWait turns this thread's event loop, where the server lives, so the server can answer the
    // client's blocking calls.
    while (!thread->isFinished())
        QTest::qWait(5);
    // Joins the finished thread before deleting it and returning the result.
    thread->wait();
    delete thread;
    return result;
}

} // namespace

class tst_HandoffSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void replyOnSameConnection_data();
    void replyOnSameConnection();
    void postedFrameGetsNoReply();
    void folderIsPrivate();
    void secondServerSeesFirst();
    void staleSocketIsReplaced();
    void brokenPeersAreDropped_data();
    void brokenPeersAreDropped();
    void peerThatDiesMidRequest();
    void otherUserIsRefused();

private:
    // One temporary folder shared by all test functions and removed with the test object; init
    // gives every test the same socket path.
    QTemporaryDir m_dir;
    QString m_path;
    // Every frame the server handed to handle, in arrival order; init empties it.
    QList<Frame> m_received;
    std::optional<Frame> handle(const Frame& frame);
};

void tst_HandoffSocket::init()
{
    // Most tests make no folder before listen, so listen must create the tellwick folder itself.
    m_path = m_dir.path() + QStringLiteral("/tellwick/voxdesk.sock");
    m_received.clear();
}

// Records each frame and answers the two queries with fixed texts. For anything else it returns
// nullopt, which the rows below expect the client to receive as a HANDOFF_HANDLED reply.
std::optional<Frame> tst_HandoffSocket::handle(const Frame& frame)
{
    m_received.append(frame);
    if (frame.message == WM_BAND_QUERY_VOICE)
        return Frame::copyData(CD_VOICE_REPLY, QStringLiteral("kal (SAPI4)"));
    if (frame.message == WM_BAND_QUERY_OUTPUT)
        return Frame::copyData(CD_OUTPUT_REPLY, QStringLiteral("0;-1;-1;-1;-1;-1;;"));
    return std::nullopt;
}

void tst_HandoffSocket::replyOnSameConnection_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("replyMessage");
    QTest::addColumn<QString>("replyText");
    // 10 * 1024 * 1024 / 8 is 1,310,720 'x' characters; repeated(1) leaves them as they are, and a
    // Unicode tail follows.
    const QString big = QString(10 * 1024 * 1024 / 8, QLatin1Char('x')).repeated(1) +
                        QStringLiteral("Ünïcödé \u4e2d \U0001F600\r\nend");
    QTest::newRow("voice query") << quint32(WM_BAND_QUERY_VOICE) << 0u << QString()
                                 << quint32(WM_COPYDATA) << QStringLiteral("kal (SAPI4)");
    QTest::newRow("output query") << quint32(WM_BAND_QUERY_OUTPUT) << 0u << QString()
                                  << quint32(WM_COPYDATA) << QStringLiteral("0;-1;-1;-1;-1;-1;;");
    QTest::newRow("pause is handled") << quint32(WM_BAND_PAUSE) << 0u << QString()
                                      << quint32(HANDOFF_HANDLED) << QString();
    QTest::newRow("new document, CR LF and Unicode")
        << quint32(WM_COPYDATA) << quint32(CD_NEW_DOCUMENT)
        << QStringLiteral("a\r\nb \u00e9\U0001F600") << quint32(HANDOFF_HANDLED) << QString();
    QTest::newRow("10 MB text") << quint32(WM_COPYDATA) << quint32(CD_NEW_DOCUMENT) << big
                                << quint32(HANDOFF_HANDLED) << QString();
    QTest::newRow("empty text") << quint32(WM_COPYDATA) << quint32(CD_SPEAK_TEXT) << QString()
                                << quint32(HANDOFF_HANDLED) << QString();
}

// The server listens on this thread and the client sends from its own. The handler must see
// exactly one frame equal to the request, with the text carried as UTF-8.
void tst_HandoffSocket::replyOnSameConnection()
{
    QFETCH(quint32, message);
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QFETCH(quint32, replyMessage);
    QFETCH(QString, replyText);
    HandoffServer server([this](const Frame& f) { return handle(f); });
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
    const Frame request{message, code, text.toUtf8()};
    const std::optional<Frame> reply = onClientThread([&] {
        HandoffClient client;
        // A failed connection yields nullopt, which fails the QVERIFY below.
        return client.connectTo(m_path) ? client.send(request) : std::nullopt;
    });
    QVERIFY(reply);
    QCOMPARE(reply->message, replyMessage);
    QCOMPARE(reply->text(), replyText);
    QCOMPARE(m_received.size(), 1);
    QCOMPARE(m_received[0].message, message);
    QCOMPARE(m_received[0].code, code);
    QCOMPARE(m_received[0].text(), text);
}

// post sends without waiting, so the next send's reply must be the voice answer. Both frames still
// reach the handler, in order.
void tst_HandoffSocket::postedFrameGetsNoReply()
{
    HandoffServer server([this](const Frame& f) { return handle(f); });
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
    const std::optional<Frame> reply = onClientThread([&] {
        HandoffClient client;
        // The explicit type makes both returns deduce the same lambda return type as send's
        // optional.
        if (!client.connectTo(m_path) || !client.post(Frame::privateMessage(WM_BAND_CONFIRM_SAVE)))
            return std::optional<Frame>();
        // The next send's answer is its own, not one for the post.
        return client.send(Frame::privateMessage(WM_BAND_QUERY_VOICE));
    });
    QVERIFY(reply);
    QCOMPARE(reply->text(), QStringLiteral("kal (SAPI4)"));
    QCOMPARE(m_received.size(), 2);
    QCOMPARE(m_received[0].message, quint32(WM_BAND_CONFIRM_SAVE));
}

// The folder is made 0755 beforehand, so the check shows that listen narrows it to 0700 and leaves
// the socket with no group or other bits.
void tst_HandoffSocket::folderIsPrivate()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    ::chmod(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), 0755);
    HandoffServer server([this](const Frame& f) { return handle(f); });
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0077, 0u);
}

void tst_HandoffSocket::secondServerSeesFirst()
{
    HandoffServer first([this](const Frame& f) { return handle(f); });
    QCOMPARE(first.listen(m_path), HandoffServer::ListenResult::Listening);
    // The probe connection is answered from this thread's loop only later;
    // listen() must not need that.
    HandoffServer second(nullptr);
    QCOMPARE(second.listen(m_path), HandoffServer::ListenResult::AlreadyRunning);
    QVERIFY(first.isListening());
}

// Makes a socket file with nothing behind it. The hard link keeps a second name for the socket
// file across close, and renaming it back puts a listener-less socket file at the path.
void tst_HandoffSocket::staleSocketIsReplaced()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    {
        // A socket file without a listener, as a killed program leaves it.
        HandoffServer dying(nullptr);
        QCOMPARE(dying.listen(m_path), HandoffServer::ListenResult::Listening);
        const QByteArray native = QFile::encodeName(m_path);
        const QByteArray keep = native + ".keep";
        QCOMPARE(::link(native.constData(), keep.constData()), 0);
        dying.close();
        QCOMPARE(::rename(keep.constData(), native.constData()), 0);
    }
    QVERIFY(QFileInfo::exists(m_path));
    HandoffServer server([this](const Frame& f) { return handle(f); });
    // The leftover file must be replaced, giving Listening rather than AlreadyRunning.
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
}

void tst_HandoffSocket::brokenPeersAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray huge(12, '\0');
    qToLittleEndian<quint32>(0xFFFFFFFFu, huge.data());
    QByteArray oversized(12, '\0');
    qToLittleEndian<quint32>(quint32(kHeaderBytes + kMaxRequestPayload + 1), oversized.data());
    QTest::newRow("length 0xFFFFFFFF") << huge;
    QTest::newRow("64 MiB + 1") << oversized;
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal at
    // the first one.
    QTest::newRow("binary junk") << QByteArray("\x01\x00\x00\x00\xff\xfe garbage", 14);
}

// A raw QLocalSocket writes the bytes unframed. The server must drop it, emit connectionRefused
// once and never call the handler.
void tst_HandoffSocket::brokenPeersAreDropped()
{
    QFETCH(QByteArray, bytes);
    HandoffServer server([this](const Frame& f) { return handle(f); });
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
    QSignalSpy refused(&server, &HandoffServer::connectionRefused);
    QLocalSocket peer;
    peer.connectToServer(m_path);
    QVERIFY(peer.waitForConnected(3000));
    peer.write(bytes);
    peer.flush();
    // Spins the event loop until the server's close reaches the peer, up to QTRY's default
    // timeout.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(refused.size(), 1);
    QVERIFY(m_received.isEmpty());
    // The server goes on serving others.
    const std::optional<Frame> reply = onClientThread([&] {
        HandoffClient client;
        return client.connectTo(m_path) ? client.send(Frame::privateMessage(WM_BAND_STOP))
                                        : std::nullopt;
    });
    QVERIFY(reply);
}

// A main program that ends while it handles a request: the sender is told,
// it does not wait for its time-out.
void tst_HandoffSocket::peerThatDiesMidRequest()
{
    // A plain QLocalServer in place of the main program aborts each connection as soon as data
    // arrives. Its lambdas run on this thread while onClientThread turns the loop.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLocalServer dying;
    QVERIFY(dying.listen(m_path));
    connect(&dying, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* s = dying.nextPendingConnection();
        connect(s, &QLocalSocket::readyRead, s, [s] { s->abort(); });
    });
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool answered = onClientThread([&] {
        HandoffClient client;
        if (!client.connectTo(m_path))
            return true;
        const bool got = client.send(Frame::copyData(CD_NEW_DOCUMENT, QStringLiteral("text")))
                             .has_value();
        // The error text is written on the client thread and read here only after the join.
        error = client.errorString();
        return got;
    });
    QVERIFY(!answered);
    QVERIFY(!error.isEmpty());
    QVERIFY(timer.elapsed() < 30000);
}

void tst_HandoffSocket::otherUserIsRefused()
{
    // Root is needed for setpriv to switch to user and group 65534 with no supplementary groups.
    if (::geteuid() != 0)
        QSKIP("needs root to run the probe as another user");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed");
    HandoffServer server([this](const Frame& f) { return handle(f); });
    QCOMPARE(server.listen(m_path), HandoffServer::ListenResult::Listening);
    QSignalSpy refused(&server, &HandoffServer::connectionRefused);
    // Open the way through the file system, so only the peer check is left
    // to turn the stranger away.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), 0755);
    ::chmod(QFile::encodeName(m_path).constData(), 0777);
    // Build-time directory macro joined to the probe's name by literal concatenation.
    const QString probe = QStringLiteral(TW_BUILD_TESTS_DIR "/handoff_probe");
    auto runAs = [&](const QStringList& identity) {
        QProcess p;
        // setpriv's identity options come first, then "--", then the probe with the socket path as
        // its one argument.
        p.start(setpriv, identity + QStringList{QStringLiteral("--"), probe, m_path});
        // The server answers on this thread, so events go on while the probe
        // runs. A probe that could not start, or never ends, must not hold
        // the test for ever.
        QDeadlineTimer deadline(60000);
        // Each pass blocks at most 10 ms and then lets the server, on this thread, handle the
        // probe's traffic.
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            p.waitForFinished(10);
            QCoreApplication::processEvents();
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            qWarning("the probe did not end within 60 s");
        }
        const QByteArray errors = p.readAllStandardError();
        // Standard error and start failures are only logged; the output is still returned for the
        // comparison.
        if (!errors.isEmpty() || p.error() == QProcess::FailedToStart)
            qWarning("probe: %s %s", qPrintable(p.errorString()), errors.constData());
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(runAs({QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups")}),
             QStringLiteral("refused"));
    // The stranger was refused exactly once and none of its frames reached the handler.
    QCOMPARE(refused.size(), 1);
    QVERIFY(m_received.isEmpty());
    // The same probe as this user is served.
    QCOMPARE(runAs({}), QStringLiteral("reply"));
    // The same probe as this user got its query through to the handler exactly once.
    QCOMPARE(m_received.size(), 1);
}

// Needs only a QCoreApplication, since no widgets are made.
QTEST_GUILESS_MAIN(tst_HandoffSocket)
#include "tst_handoffsocket.moc"
