#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

// The band frame the message map is handling: what WM_COPYDATA carries
// (payload code and text) and, for the two queries, where the answer goes
// back to the band. The window holds it only while the frame is routed, so
// the same messages sent inside the program (lParam not a frame) find none.
struct BandExchange
{
    quint32 code = 0;
    QString text;
    bool answered = false;
    quint32 replyCode = 0;
    QString reply;
};

} // namespace tw
