#pragma once

#include "clipboard/core/ClipboardActions.h"
#include "clipboard/core/ClipboardFilter.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <memory>

namespace tw {

class CDlgPromptClipboard;

// Everything the watcher needs from the main window.
class ClipboardWatchHost : public ClipboardReading, public ClipboardDocuments
{
public:
    // m_bFirstShowPending: the window has not been shown yet.
    virtual bool firstShowPending() const = 0;
};

// Follows the system clipboard, filters each change and offers the new
// text in the prompt or hands it to the default action at once.
//
// A burst of changes (a program that copies many times a second) is settled
// first: the cheap checks run for every change, but the text is fetched
// once, shortly after the burst, so only the newest text is transferred and
// offered and the window never stalls on stale ones.
class ClipboardWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 50;

    explicit ClipboardWatcher(ClipboardWatchHost& host, QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    // Follows QClipboard::dataChanged from now on.
    void Start();
    void Stop();

    // One clipboard change (the old WM_DRAWCLIPBOARD).
    void OnDrawClipboard();
    // The filters from the text on and what follows; returns the verdict
    // (the deferred half of OnDrawClipboard, also callable directly).
    ClipboardVerdict ProcessClipboardText(const QString& text);

    bool DoClipboardAction(const QString& text, int action);

    // Command 32785 "Watch clipboard": toggles Clipboard/Watch.
    void OnWatchClipboard();
    // Command 32786 "Read clipboard": reads the clipboard text now.
    void OnReadClipboard();
    // For the tray menu's check mark of 32785.
    static bool IsWatching();

    // The clipboard's text, empty when it holds none.
    static QString ClipboardText();

    CDlgPromptClipboard* prompt() const { return m_prompt.get(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ClipboardChange changeWithoutMarker() const;

    ClipboardWatchHost& m_host;
    std::unique_ptr<CDlgPromptClipboard> m_prompt;
    QBasicTimer m_settle;
    bool m_textPending = false;
    bool m_started = false;
};

} // namespace tw
