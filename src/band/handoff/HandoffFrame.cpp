/*
 * Builds frames and turns them into bytes: the length word counts the header plus the payload,
 * followed by the message and the code, all little-endian, then the raw payload. For example,
 * copyData(code, "hi") encodes as length 10 and 14 bytes in all.
 */
#include "band/handoff/HandoffFrame.h"

#include <QtEndian>

namespace tw::handoff {

Frame Frame::privateMessage(quint32 message)
{
    return Frame{message, 0, {}};
}

Frame Frame::copyData(quint32 code, const QString& text)
{
    return Frame{WM_COPYDATA, code, text.toUtf8()};
}

Frame Frame::handled()
{
    return Frame{HANDOFF_HANDLED, 0, {}};
}

QString Frame::text() const
{
    // A payload with a trailing zero byte reads the same as one without it.
    const qsizetype end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

bool expectsReply(quint32 message)
{
    return message != WM_BAND_CONFIRM_SAVE;
}

QByteArray encodeFrame(const Frame& frame)
{
    QByteArray bytes;
    bytes.resize(kLengthBytes + kHeaderBytes);
    char* p = bytes.data();
    qToLittleEndian<quint32>(quint32(kHeaderBytes + frame.payload.size()), p);
    qToLittleEndian<quint32>(frame.message, p + 4);
    qToLittleEndian<quint32>(frame.code, p + 8);
    bytes.append(frame.payload);
    return bytes;
}

} // namespace tw::handoff
