#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One message between the band (lumbra) and the main window (voxdesk) on
// the per-user hand-off socket. On the wire:
//   u32 length (of everything after it), u32 message number, u32 payload
//   code, then the payload: UTF-8 text.
// All three numbers are little-endian.
namespace tw::handoff {

// The message numbers a frame carries. They keep the values of the private
// window messages they stand for; WM_COPYDATA frames carry a payload code.
enum BandMessage : quint32 {
    // A reply that only says "handled": the synchronous send has returned.
    HANDOFF_HANDLED = 0,
    WM_COPYDATA = 0x4A,
    WM_BAND_PAUSE = 0x463,
    WM_BAND_STOP = 0x464,
    WM_BAND_QUERY_VOICE = 0x468,
    WM_BAND_CONFIRM_SAVE = 0x46A,
    WM_BAND_QUERY_OUTPUT = 0x46B,
};

// WM_COPYDATA payload codes, band -> main window.
enum CopyDataCode : quint32 {
    CD_NEW_DOCUMENT = 0,
    CD_SPEAK_TEXT = 1,
    CD_SET_VOICE = 2,
    CD_SET_OUTPUT = 10,
};

// WM_COPYDATA payload codes, main window -> band (replies).
enum ReplyCode : quint32 {
    CD_VOICE_REPLY = 0,
    CD_OUTPUT_REPLY = 1,
};

inline constexpr qsizetype kLengthBytes = 4;
inline constexpr qsizetype kHeaderBytes = 8; // message number and code
// A page's text may be as large as the browser lets an extension send.
inline constexpr qsizetype kMaxRequestPayload = 64 * 1024 * 1024;
// Replies hold a voice label or an output record.
inline constexpr qsizetype kMaxReplyPayload = 64 * 1024;

struct Frame
{
    quint32 message = HANDOFF_HANDLED;
    quint32 code = 0;
    QByteArray payload;

    static Frame privateMessage(quint32 message);
    static Frame copyData(quint32 code, const QString& text);
    static Frame handled();

    // The payload as text: UTF-8, read up to its first zero byte.
    QString text() const;
    bool isCopyData() const { return message == WM_COPYDATA; }
};

// Whether the sender of this message waits for the receiver to handle it
// (everything but the posted save confirmation).
bool expectsReply(quint32 message);

QByteArray encodeFrame(const Frame& frame);

} // namespace tw::handoff
