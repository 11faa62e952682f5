#pragma once

#include <QStringView>

namespace tw {

// The code point of a named character reference of HTML 4 (plus "apos"),
// e.g. "eacute" -> 0xE9; 0 when the name is unknown. Names are case-
// sensitive ("Eacute" differs from "eacute").
char32_t HtmlEntityCodePoint(QStringView name);

// The code point of one of the legacy references a browser reads without
// the closing ";" ("&lt", "&AElig", "&copy", "&AMP", ...); 0 for any other
// name, which needs its ";".
char32_t HtmlLegacyEntityCodePoint(QStringView name);

// The longest legacy name a reference can have.
constexpr int kMaxLegacyEntityLength = 6;

} // namespace tw
