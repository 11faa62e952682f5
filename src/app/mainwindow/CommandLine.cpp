#include "app/mainwindow/CommandLine.h"

namespace tw {

bool IsMinimizeSwitch(const QStringList& arguments)
{
    return arguments.size() == 1 &&
           arguments.front().compare(QLatin1String("/minimize"), Qt::CaseInsensitive) == 0;
}

} // namespace tw
