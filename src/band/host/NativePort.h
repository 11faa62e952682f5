#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QThread>

// The browser's end of native messaging: standard input and output, each
// message a 4-byte native-order length and that many bytes of UTF-8 JSON.
namespace tw::band {

// Reads standard input on its own thread, so the host keeps reading while
// it speaks, renders or waits for voxdesk: a "stop" or the end of input is
// seen at once. Everything it finds arrives on the owner's thread.
class NativeInput : public QObject
{
    Q_OBJECT

public:
    // fd: the descriptor to read (0; tests give a pipe).
    explicit NativeInput(int fd = 0, QObject* parent = nullptr);
    ~NativeInput() override;

    void start();

Q_SIGNALS:
    void messageReceived(const QByteArray& json);
    // The stream cannot be followed any more (a length beyond the limit):
    // no further message will come.
    void streamBroken(const QString& reason);
    // The browser closed the port (a frame cut short counts as closed).
    void endOfInput();

private:
    void run();

    int m_fd;
    QThread* m_thread = nullptr;
};

// Writes messages to standard output. Nothing over the browser's 1 MiB
// limit is ever written; a closed pipe (the browser went away) makes every
// later write a quiet failure.
class NativeOutput
{
public:
    explicit NativeOutput(int fd = 1) : m_fd(fd) {}

    enum class Result { Sent, TooLarge, Closed };
    Result send(const QJsonObject& message);
    bool closed() const { return m_closed; }

private:
    bool writeAll(const QByteArray& bytes);

    int m_fd;
    bool m_closed = false;
};

// The encoded form of one message (length and JSON), for tests and the
// fuzz target.
QByteArray encodeNativeMessage(const QByteArray& json);

} // namespace tw::band
