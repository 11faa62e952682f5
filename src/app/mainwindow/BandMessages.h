#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

// What the band's WM_COPYDATA carries to the message map: the payload code
// and its text (lParam points at it).
struct BandCopyData
{
    quint32 code = 0;
    QString text;
};

// Where a query handler puts its answer (lParam of WM_BAND_QUERY_VOICE and
// WM_BAND_QUERY_OUTPUT): sent back to the band on its connection.
struct BandReply
{
    bool answered = false;
    quint32 code = 0;
    QString text;
};

} // namespace tw
