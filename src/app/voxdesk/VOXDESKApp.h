#pragma once

#include <QStringList>

namespace tw {

// The program object of voxdesk: sets up the profile, shows the splash and
// runs the main window modally; the program ends when that returns.
class CVOXDESKApp
{
public:
    // arguments: the command line after the program name. Always false:
    // there is nothing left to run once the main window has closed.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance() { return m_exitCode; }

private:
    int m_exitCode = 0;
};

} // namespace tw
