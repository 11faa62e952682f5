#include "app/voxdesk/VOXDESKApp.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    // Every argument is the program's own: "/minimize" or a file. Qt would
    // take names such as "-reverse" or "-style" as its options and drop
    // them, so it sees none (its settings come from the environment).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    tw::CVOXDESKApp theApp;
    theApp.InitInstance(arguments);
    return theApp.ExitInstance();
}
