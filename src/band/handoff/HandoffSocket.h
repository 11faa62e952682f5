#pragma once

#include <QString>
#include <QtGlobal>

// Where the hand-off socket lives and who may use it: one socket per user,
// in a folder only that user can enter, and a peer check on every
// connection in case the folder's protection is ever weakened.
namespace tw::handoff {

// $XDG_RUNTIME_DIR/tellwick/voxdesk.sock (Qt's runtime folder when the
// variable is missing).
QString defaultSocketPath();

// Creates the socket's folder with mode 0700, or checks that an existing
// one belongs to this user (and narrows its mode). False with a reason when
// the folder is someone else's or cannot be made.
bool prepareSocketFolder(const QString& socketPath, QString* error);

// The user id of the process at the other end of a connected local socket,
// or -1 when the system cannot tell.
qint64 peerUid(qintptr socketDescriptor);
// True only when the peer is known to run as this process's user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace tw::handoff
