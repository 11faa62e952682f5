#pragma once

#include "reading/core/ShortTextReading.h"

#include <QString>

namespace tw {

// What the clipboard actions need from the reading side of the main window.
class ClipboardReading : public ShortTextReader
{
public:
    virtual void SpeakCurrentDocument() = 0;
};

// What they need from the documents.
class ClipboardDocuments
{
public:
    virtual ~ClipboardDocuments() = default;

    virtual void AddDocument(const QString& path, const QString& text, bool fromFile) = 0;
    // Appends `text` to the end of the current document's editor text.
    virtual void AppendToCurrentDocument(const QString& text) = 0;
    // True when one of our editors put the clipboard text there itself;
    // the marker is cleared.
    virtual bool TakeOwnCopyMarker() = 0;
};

// Carries out `action` (ClipboardAction) on `text`. Returns true when the
// text was taken care of, false when it was refused (Cancel, or a voice is
// being switched).
bool DoClipboardAction(ClipboardReading& reading, ClipboardDocuments& documents,
                       const QString& text, int action);

} // namespace tw
