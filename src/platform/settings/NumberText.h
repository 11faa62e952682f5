#pragma once

#include <QString>

namespace tw {

// The number an edit field's text starts with, the way the old edit
// handlers read it: leading blanks, an optional sign, then digits; 0 when
// there are no digits. Values beyond the int range are clamped.
int LeadingNumber(const QString& text);

} // namespace tw
