/*
 * Formats a count of seconds as a clock reading; for example, 3725 seconds is 1 hour, 2 minutes
 * and 5 seconds, so it gives "01:02:05".
 */
#include "app/mainwindow/ElapsedTime.h"

namespace tw {

QString FormatElapsedTime(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    const int secs = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

} // namespace tw
