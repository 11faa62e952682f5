#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// The visible text of an HTML page or fragment: tags removed, the content
// of script, style, title, noscript and template elements dropped, character
// references decoded, white space collapsed as a browser does (kept inside
// <pre>), block elements and <br> on lines of their own, table cells apart
// by a tab. One pass and linear memory whatever the input, so a huge or
// hostile page costs no more than its size.
QString HtmlToText(QStringView html);

} // namespace tw
