// tellwick-piece: one worker of a parallel render (see export/parallel).
#include "export/parallel/PieceWorker.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return tw::parallel::RunPieceWorker(QCoreApplication::arguments().mid(1));
}
