#include "band/host/NativePort.h"

#include "band/host/BandMessages.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tw::band {

namespace {

constexpr int kReaderEndWaitMs = 500;

// Reads exactly `size` bytes unless the input ends first.
bool readFully(int fd, char* into, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size_t(size - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray encodeNativeMessage(const QByteArray& json)
{
    const quint32 length = quint32(json.size());
    QByteArray bytes(reinterpret_cast<const char*>(&length), sizeof length);
    return bytes + json;
}

NativeInput::NativeInput(int fd, QObject* parent) : QObject(parent), m_fd(fd) {}

NativeInput::~NativeInput()
{
    if (!m_thread)
        return;
    // A reader that saw the input end has finished or is about to.
    if (m_thread->wait(QDeadlineTimer(kReaderEndWaitMs))) {
        delete m_thread;
        return;
    }
    // One still blocked in read() ends with the input, which the browser
    // closes when it lets the host go: it is left to the process's end,
    // held where it stays reachable.
    static QList<QThread*> blockedReaders;
    blockedReaders.append(m_thread);
}

void NativeInput::start()
{
    m_thread = QThread::create([this] { run(); });
    m_thread->start();
}

void NativeInput::run()
{
    for (;;) {
        quint32 length = 0;
        if (!readFully(m_fd, reinterpret_cast<char*>(&length), sizeof length)) {
            QMetaObject::invokeMethod(this, &NativeInput::endOfInput, Qt::QueuedConnection);
            return;
        }
        if (qsizetype(length) > kMaxExtensionMessageBytes) {
            QMetaObject::invokeMethod(
                this, [this, length] {
                    Q_EMIT streamBroken(
                        QStringLiteral("a message of %1 bytes is beyond the limit").arg(length));
                },
                Qt::QueuedConnection);
            return;
        }
        // Grown as the bytes come, so a length alone reserves nothing.
        QByteArray json;
        constexpr qsizetype kStep = 1024 * 1024;
        bool complete = true;
        while (json.size() < qsizetype(length)) {
            const qsizetype part = std::min<qsizetype>(kStep, qsizetype(length) - json.size());
            const qsizetype at = json.size();
            json.resize(at + part);
            if (!readFully(m_fd, json.data() + at, part)) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            QMetaObject::invokeMethod(this, &NativeInput::endOfInput, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, json] { Q_EMIT messageReceived(json); }, Qt::QueuedConnection);
    }
}

NativeOutput::Result NativeOutput::send(const QJsonObject& message)
{
    if (m_closed)
        return Result::Closed;
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (json.size() > kMaxHostMessageBytes)
        return Result::TooLarge;
    return writeAll(encodeNativeMessage(json)) ? Result::Sent : Result::Closed;
}

bool NativeOutput::writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EPIPE (SIGPIPE is ignored): the browser has gone.
            m_closed = true;
            return false;
        }
    }
    return true;
}

} // namespace tw::band
