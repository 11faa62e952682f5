#include "app/voxdesk/VOXDESKApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tw::CVOXDESKApp theApp;
    theApp.InitInstance(QCoreApplication::arguments().mid(1));
    return theApp.ExitInstance();
}
