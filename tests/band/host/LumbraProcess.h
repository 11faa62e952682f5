/*
 * Runs lumbra as a child process and talks to it in length-prefixed JSON frames. request() stamps
 * each message with a type and a rising id, and send() prefixes its length. readSome() cuts
 * lumbra's standard output back into JSON objects that pile up in one list. waitFor() walks that
 * list with a cursor, so it hands out each message at most once, while seen() and seenOfType() let
 * a test look back over everything afterwards. Size and parse problems are not thrown but
 * recorded, for the tests to check through largestFrame() and framingBroken().
 */
#pragma once

// A real lumbra driven the way the browser drives it: native-messaging
// frames on its standard input, replies read from its standard output.
// Every frame lumbra sends is checked against the browser's 1 MiB limit.

#include "band/host/BandMessages.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

class LumbraProcess
{
public:
    // The program comes from the build's binary folder. Its one argument is the extension origin,
    // passed the way a browser passes it.
    explicit LumbraProcess(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"));
        m_process.setArguments(
            {QStringLiteral("chrome-extension://%1/").arg(tw::band::kChromiumExtensionId)});
        // Kept apart so that lumbra's standard error never mixes into the frames read from
        // standard output.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~LumbraProcess()
    {
        // A lumbra still running is killed rather than asked to stop, with up to five seconds to
        // reap it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    void sendRaw(const QByteArray& bytes)
    {
        m_process.write(bytes);
        // Loops until every byte has left the buffer or a 30 s wait fails; a large page takes many
        // writes.
        while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(30000)) {
        }
    }
    void send(const QJsonObject& message)
    {
        const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
        const quint32 length = quint32(json.size());
        // Four length bytes in this machine's byte order, then the compact JSON, since
        // native-messaging frames carry their length in native byte order.
        sendRaw(QByteArray(reinterpret_cast<const char*>(&length), 4) + json);
    }
    void request(const QString& type, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("type"), type);
        // Pre-incremented, so the first id is 1. Replies refer back to it in their re field, which
        // tests compare with lastId().
        fields.insert(QStringLiteral("id"), ++m_lastId);
        send(fields);
    }
    int lastId() const { return m_lastId; }
    void closeInput() { m_process.closeWriteChannel(); }

    // The next message of `type` (earlier ones of other types are kept in
    // seen()); an empty object on time-out.
    QJsonObject waitFor(const QString& type, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // Only messages after the cursor are examined. Once a pass finds none of the type, the
            // cursor moves past all of them, so later calls never return those either.
            for (qsizetype i = m_unread; i < m_messages.size(); ++i) {
                if (m_messages[i].value(QStringLiteral("type")).toString() == type) {
                    m_unread = i + 1;
                    return m_messages[i];
                }
            }
            m_unread = m_messages.size();
            if (clock.elapsed() > timeoutMs)
                return {};
            // Waits at most the time left, but never less than 10 ms. A read that brings nothing
            // while lumbra has ended gives up early.
            if (!readSome(int(qMax<qint64>(10, timeoutMs - clock.elapsed()))) &&
                m_process.state() == QProcess::NotRunning)
                return {};
        }
    }
    // Reads for a while, collecting what comes.
    void drain(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Stops early when a read brings nothing in the time left.
        while (clock.elapsed() < ms && readSome(int(ms - clock.elapsed()))) {
        }
    }
    bool waitForExit(int ms, int* exitCode)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < ms) {
            // When there is nothing to read, this waits briefly for the exit itself.
            if (!readSome(50))
                m_process.waitForFinished(50); // with the output closed, nothing else notices
        }
        // One last read without waiting collects what lumbra wrote before it ended.
        readSome(0);
        if (m_process.state() != QProcess::NotRunning)
            return false;
        *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return true;
    }

    const QList<QJsonObject>& seen() const { return m_messages; }
    QList<QJsonObject> seenOfType(const QString& type, qsizetype from = 0) const
    {
        QList<QJsonObject> out;
        for (qsizetype i = from; i < m_messages.size(); ++i)
            if (m_messages[i].value(QStringLiteral("type")).toString() == type)
                out.append(m_messages[i]);
        return out;
    }
    qsizetype largestFrame() const { return m_largest; }
    bool framingBroken() const { return m_broken; }
    QProcess& process() { return m_process; }

private:
    bool readSome(int ms)
    {
        // Bytes already waiting are taken without blocking; otherwise false means nothing came in
        // time.
        if (m_process.bytesAvailable() == 0 && !m_process.waitForReadyRead(qMax(0, ms)))
            return false;
        m_buffer += m_process.readAllStandardOutput();
        for (;;) {
            if (m_buffer.size() < 4)
                break;
            quint32 length = 0;
            memcpy(&length, m_buffer.constData(), 4);
            // Recorded before the limit check, so an oversize frame still shows in largestFrame().
            m_largest = qMax<qsizetype>(m_largest, length);
            if (length > quint32(tw::band::kMaxHostMessageBytes)) {
                m_broken = true;
                // After a bad length the frame boundaries are lost, so everything buffered is
                // dropped.
                m_buffer.clear();
                break;
            }
            // An incomplete frame stays in m_buffer until the next read completes it.
            if (m_buffer.size() < 4 + qsizetype(length))
                break;
            const QJsonDocument doc = QJsonDocument::fromJson(m_buffer.mid(4, length));
            if (!doc.isObject())
                m_broken = true;
            // A frame that is not a JSON object is still consumed and kept, as an empty object.
            m_messages.append(doc.object());
            m_buffer.remove(0, 4 + qsizetype(length));
        }
        return true;
    }

    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_messages;
    // Index of the first message waitFor has not examined yet.
    qsizetype m_unread = 0;
    qsizetype m_largest = 0;
    bool m_broken = false;
    int m_lastId = 0;
};
