#pragma once

#include <QStringList>

namespace tw::parallel {

// The worker side of a parallel render: one piece of text spoken with an
// eSpeak NG voice of this process into descriptor 3 (see PieceOrder.h).
// Returns the process's exit status.
int RunPieceWorker(const QStringList& arguments);

} // namespace tw::parallel
