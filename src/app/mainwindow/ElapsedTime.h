#pragma once

#include <QString>

namespace tw {

// Seconds as "hh:mm:ss"; hours take more digits when they need them.
QString FormatElapsedTime(int seconds);

} // namespace tw
