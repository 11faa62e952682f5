/*
 * Watches the system clipboard for the main window and turns accepted text into a prompt or a
 * direct action. Start connects to QClipboard::dataChanged. Each change runs the cheap checks, and
 * the settle timer collapses a burst of changes so that the text is fetched once; the checks are
 * then repeated and the text is filtered. Accepted text is either offered in the prompt, whose
 * choice comes back through actionChosen, or handed straight to the stored default action.
 */
#include "clipboard/widgets/ClipboardWatcher.h"

#include "clipboard/widgets/CDlgPromptClipboard.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "reading/core/ReadingSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimerEvent>

namespace tw {

ClipboardWatcher::ClipboardWatcher(ClipboardWatchHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_prompt(std::make_unique<CDlgPromptClipboard>())
{
    connect(m_prompt.get(), &CDlgPromptClipboard::actionChosen, this,
            [this](const QString& text, int action) { DoClipboardAction(text, action); });
}

ClipboardWatcher::~ClipboardWatcher() = default;

void ClipboardWatcher::Start()
{
    // Repeated Start calls are ignored, so the signal is connected only once.
    if (m_started)
        return;
    m_started = true;
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ClipboardWatcher::OnDrawClipboard);
}

void ClipboardWatcher::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
               &ClipboardWatcher::OnDrawClipboard);
    // Stopping also drops a change that was still waiting for the settle timer.
    m_settle.stop();
    m_textPending = false;
}

ClipboardChange ClipboardWatcher::changeWithoutMarker() const
{
    ClipboardChange change;
    change.firstShowPending = m_host.firstShowPending();
    change.toFile = m_host.session().m_bToFile;
    return change;
}

void ClipboardWatcher::OnDrawClipboard()
{
    ClipboardChange change = changeWithoutMarker();
    // Only this per-change check consumes the own-copy marker; the recheck after settling uses
    // changeWithoutMarker.
    change.takeOwnCopyMarker = [this] { return m_host.TakeOwnCopyMarker(); };
    // The newest change decides: an ignored one (our own copy, say) also
    // withdraws an earlier text that has not been fetched yet.
    m_textPending = CheckClipboardChange(change, Profile()) == ClipboardVerdict::Accepted;
    // A running settle timer is not restarted, so the text is fetched kSettleMs after the first
    // change of a burst, not after the last.
    if (m_textPending && !m_settle.isActive())
        m_settle.start(kSettleMs, this);
}

void ClipboardWatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_settle.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_settle.stop();
    if (!m_textPending)
        return;
    m_textPending = false;
    // The window's state may have changed while the burst settled.
    if (CheckClipboardChange(changeWithoutMarker(), Profile()) != ClipboardVerdict::Accepted)
        return;
    ProcessClipboardText(ClipboardText());
}

ClipboardVerdict ClipboardWatcher::ProcessClipboardText(const QString& text)
{
    using namespace keys;
    const Profile profile;
    ReadingSession& s = m_host.session();
    const ClipboardVerdict verdict = CheckClipboardText(text, s.m_strClipText, profile);
    if (verdict != ClipboardVerdict::Accepted)
        return verdict;
    // With prompting on, the text becomes the last accepted one at once, even if the user later
    // cancels. Without it, the text is stored only when the action takes it, so a Cancel default
    // leaves m_strClipText unchanged.
    if (profile.GetProfileInt(section::Clipboard, clipboard::IfPrompt, 1) != 0) {
        s.acceptClipboardText(text);
        m_prompt->Offer(text);
    } else if (DoClipboardAction(text,
                                 profile.GetProfileInt(section::Clipboard, clipboard::Action, 0))) {
        s.acceptClipboardText(text);
    }
    return verdict;
}

bool ClipboardWatcher::DoClipboardAction(const QString& text, int action)
{
    return tw::DoClipboardAction(m_host, m_host, text, action);
}

bool ClipboardWatcher::IsWatching()
{
    return Profile().GetProfileInt(keys::section::Clipboard, keys::clipboard::Watch, 1) != 0;
}

void ClipboardWatcher::OnWatchClipboard()
{
    // Toggles from the current value; a missing entry counts as watching, so the first toggle
    // writes 0.
    Profile().WriteProfileInt(keys::section::Clipboard, keys::clipboard::Watch,
                              IsWatching() ? 0 : 1);
}

void ClipboardWatcher::OnReadClipboard()
{
    // Action 0 is Read Now. This path skips both the watch checks and the text filters.
    DoClipboardAction(ClipboardText(), 0);
}

QString ClipboardWatcher::ClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // When there is no clipboard data or no text, an empty string is returned, which the text
    // check reports as NoText.
    if (!data || !data->hasText())
        return {};
    return data->text();
}

} // namespace tw
