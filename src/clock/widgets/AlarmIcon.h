#pragma once

#include <QPixmap>

namespace tw {

// The talking clock's own picture: a small alarm clock at ten past ten.
QPixmap AlarmIconPixmap(int size = 32);

} // namespace tw
