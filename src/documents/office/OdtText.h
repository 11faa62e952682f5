#pragma once

#include "documents/office/DocxText.h"

#include <QByteArray>

namespace tw::office {

// The text of an OpenDocument text: content.xml, with styles.xml for the
// list styles that content.xml only names. Paragraphs and headings one
// per line, ODF's white-space rules (text:s, text:tab, text:line-break),
// numbered list items with their numbers, table rows as lines with the
// cells apart by a tab, notes marked "[citation]" where they stand and
// written at the end. Tracked deletions, comments and index templates
// are left out.
OfficeText OdtToText(const QByteArray& content, const QByteArray& styles = {});

} // namespace tw::office
