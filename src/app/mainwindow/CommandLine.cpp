/*
 * Splits the arguments after the program name into the minimise switch and the files to open.
 * Empty arguments and every copy of the switch are dropped. For example, {"/MINIMIZE", "a.txt"} is
 * not the switch and gives the files {"a.txt"}.
 */
#include "app/mainwindow/CommandLine.h"

namespace tw {

bool IsMinimizeSwitch(const QStringList& arguments)
{
    return arguments.size() == 1 &&
           arguments.front().compare(QLatin1String("/minimize"), Qt::CaseInsensitive) == 0;
}

QStringList FilesOfCommandLine(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty() &&
            argument.compare(QLatin1String("/minimize"), Qt::CaseInsensitive) != 0)
            files.append(argument);
    }
    return files;
}

} // namespace tw
