// Connects to a hand-off socket as whoever runs it, sends one voice query
// and prints what came back: "reply:<text>" or "refused". Tests run it under
// another user id to see the server turn that user away.

#include "band/handoff/HandoffClient.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <cstdio>

using namespace tw::handoff;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // The client refuses a listener of another user itself, so speak the
    // frames by hand: this probe plays the foreign peer.
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!socket.waitForConnected(3000)) {
        std::printf("noconnect\n");
        return 0;
    }
    socket.write(encodeFrame(Frame::privateMessage(WM_BAND_QUERY_VOICE)));
    socket.waitForBytesWritten(3000);
    QByteArray got;
    while (socket.waitForReadyRead(3000))
        got += socket.readAll();
    got += socket.readAll();
    std::printf("%s\n", got.isEmpty() ? "refused" : "reply");
    return 0;
}
