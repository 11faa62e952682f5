#pragma once

#include <QByteArray>
#include <QStringList>

namespace tw {

struct EmailTexts
{
    QStringList texts;     // one per text part that becomes a document, in order
    bool headerOk = true;  // false when the message header could not be read
    bool tooDeep = false;  // parts nested past the reader's limit were not read
};

// The documents a message gives: its text parts (leaves of media type
// "text"), each up to its first zero byte; a part holding "<html>" and
// "</html>" in any case is rendered to text; a part that still holds either
// tag (in exact case) is dropped. The charset a part declares is not used.
EmailTexts EmailTextParts(const QByteArray& message);

} // namespace tw
