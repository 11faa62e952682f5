#pragma once

#include <QStringView>

namespace tw {

// The code point of a named character reference of HTML 4 (plus "apos"),
// e.g. "eacute" -> 0xE9; 0 when the name is unknown. Names are case-
// sensitive ("Eacute" differs from "eacute").
char32_t HtmlEntityCodePoint(QStringView name);

} // namespace tw
