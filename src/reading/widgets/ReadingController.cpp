#include "reading/widgets/ReadingController.h"

#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/DocumentList.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingDefaults.h"
#include "platform/settings/SettingKeys.h"
#include "reading/core/ReadingSession.h"
#include "reading/core/TextPreparation.h"
#include "reading/widgets/ReadingHost.h"
#include "speech/core/SpeechOperations.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>

namespace tw {

const QString ReadingController::kEngineErrorMessage = QStringLiteral(
    "TTS engine error,please check if your sound card is normal, \r\n or TTS engine corupted!");
const QString ReadingController::kStopErrorMessage = QStringLiteral("Stop error\r\n");

namespace {

enum SpeakType : int { kSpeakEntire = 0, kSpeakFromCursor = 1, kSpeakSelection = 2 };

} // namespace

ReadingController::ReadingController(ReadingHost& host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

QPlainTextEdit* ReadingController::currentEditor() const
{
    DocEntry* cur = m_host.documentList().FindCurrentDocument();
    return cur ? cur->editor : nullptr;
}

bool ReadingController::currentIsLastTab() const
{
    const DocumentList& docs = m_host.documentList();
    return docs.currentDocument() + 1 == docs.tabCount();
}

void ReadingController::setCurrentEditorReadOnly(bool readOnly)
{
    if (QPlainTextEdit* editor = currentEditor())
        editor->setReadOnly(readOnly);
}

void ReadingController::SpeakCurrentDocument()
{
    ReadingSession& s = m_host.session();
    s.requestDocumentReading();
    QPlainTextEdit* editor = currentEditor();
    if (!editor)
        return;
    // Taken from the editor once: the spoken text and the text the word
    // events index into share it when the whole document is read.
    const QString text = editor->toPlainText();
    const QTextCursor selection = editor->textCursor();
    const int size = static_cast<int>(text.size());
    QString spoken;
    switch (s.m_nSpeakType) {
    case kSpeakEntire:
        spoken = text;
        s.chooseSpeakRange(0, size);
        break;
    case kSpeakFromCursor:
        s.chooseSpeakRange(selection.selectionStart(), size);
        spoken = text.mid(s.m_nSpeakStart);
        break;
    case kSpeakSelection:
        s.chooseSpeakRange(selection.selectionStart(), selection.selectionEnd());
        spoken = text.mid(s.m_nSpeakStart, s.m_nSpeakEnd - s.m_nSpeakStart);
        break;
    default:
        break;
    }
    // An empty text starts nothing; the pending flag lets the timer move on.
    if (!spoken.isEmpty())
        speak(std::move(spoken), &text);
}

bool ReadingController::SpeakString(const QString& text)
{
    return speak(text, nullptr);
}

bool ReadingController::speak(QString text, const QString* editorText)
{
    ReadingSession& s = m_host.session();
    const Profile profile;
    using namespace keys;
    // Prepared in place: when nothing is blanked the engine gets the very
    // text the word events index into, not a copy.
    QString prepared = std::move(text);
    if (profile.Read(setting::general::IgnoreCharacters) != 0)
        prepared = BlankIgnoredSequence(std::move(prepared),
                                        profile.Read(setting::general::IgnoreCharText));
    const bool highlight = profile.Read(setting::editor::Highlite) != 0;
    m_host.setProgress(0);

    if (s.m_bReadingClip) {
        m_spokenSource = s.m_strClipText;
    } else if (QPlainTextEdit* editor = currentEditor(); editor && !s.m_bSpeakingAlarm) {
        m_spokenSource = editorText ? *editorText : editor->toPlainText();
    } else {
        m_spokenSource.clear();
    }

    // A voice that cannot be opened has already told the user why.
    if (!m_host.reselectEngineForDevice())
        return false;
    m_host.applyProsody();
    if (m_host.speech().Speak(prepared)) {
        s.startSpeaking(highlight);
        return true;
    }
    m_host.revealWindow();
    m_host.showError(kEngineErrorMessage);
    return false;
}

void ReadingController::OnSpeechStarted()
{
    const ReadingSession& s = m_host.session();
    if (m_host.speech().engineKind() == kEngineKind4 && s.m_bToFile)
        return;
    // The start of a reading that Stop already ended must not lock the
    // editor again: no end would follow to unlock it.
    if (!s.m_bSpeaking)
        return;
    m_host.setReadingCommandsEnabled(false);
    setCurrentEditorReadOnly(true);
}

void ReadingController::OnWordReached(int offset, int length)
{
    const ReadingSession& s = m_host.session();
    if (s.m_bSpeakingAlarm)
        return;
    const bool kind4 = m_host.speech().engineKind() == kEngineKind4;
    if (kind4 && !s.m_bSpeaking && !s.m_bToFile)
        return;
    if (m_spokenSource.isEmpty())
        return;

    const int sourceSize = static_cast<int>(m_spokenSource.size());
    const int start = std::clamp(s.m_nSpeakStart + offset, 0, sourceSize);
    const int end = kind4 || length < 0 ? FindWordEnd(m_spokenSource, start)
                                        : std::clamp(start + length, start, sourceSize);
    m_host.setProgress(ReadingProgress(end, s.m_nSpeakStart, s.m_nSpeakEnd));

    if (s.m_bHighlight && !s.m_bReadingClip) {
        if (QPlainTextEdit* editor = currentEditor())
            highlight(editor, start, end);
    }
}

void ReadingController::highlight(QPlainTextEdit* editor, int start, int end)
{
    const int size = editor->document()->characterCount() - 1;
    QTextCursor cursor(editor->document());
    cursor.setPosition(std::min(start, size));
    cursor.setPosition(std::min(end, size), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    // Bring the word's line to the top when it lies above the view, then
    // scroll down line by line until the word's end clears the bottom edge.
    QScrollBar* bar = editor->verticalScrollBar();
    const QTextBlock startBlock = editor->document()->findBlock(std::min(start, size));
    const int startLine = startBlock.firstLineNumber() +
                          startBlock.layout()->lineForTextPosition(start - startBlock.position())
                              .lineNumber();
    if (startLine < bar->value())
        bar->setValue(startLine);
    QTextCursor endCursor(editor->document());
    endCursor.setPosition(std::min(end, size));
    const int bottom = editor->viewport()->rect().bottom() - 5;
    while (editor->cursorRect(endCursor).bottom() >= bottom) {
        const int before = bar->value();
        bar->setValue(before + 1);
        if (bar->value() == before)
            break;
    }
}

void ReadingController::endReading()
{
    m_host.setReadingCommandsEnabled(true);
    m_host.session().finishSpeaking(currentIsLastTab());
    setCurrentEditorReadOnly(false);
}

void ReadingController::OnSpeechFinished()
{
    ReadingSession& s = m_host.session();
    SpeechOperations& speech = m_host.speech();
    if (speech.engineKind() != kEngineKind4) {
        endReading();
        m_spokenSource.clear();
        return;
    }
    if (s.m_bToFile) {
        speech.FlushFile();
        s.endConversionWav();
    }
    if (s.m_bPaused)
        return; // pausing stops the audio; the reading goes on
    endReading();
    m_spokenSource.clear();
    speech.ReleaseSapi4Engine();
    m_host.setProgress(100);
}

void ReadingController::TogglePause()
{
    ReadingSession& s = m_host.session();
    if (s.m_bPaused) {
        s.resume();
        m_host.speech().Resume();
    } else if (s.pause()) {
        m_host.speech().Pause();
    }
}

void ReadingController::StopSpeaking()
{
    ReadingSession& s = m_host.session();
    SpeechOperations& speech = m_host.speech();
    const bool kind4 = speech.engineKind() == kEngineKind4;
    const bool wasPaused = s.m_bPaused;
    // Stopped while paused, nothing more comes from the engine: the reading
    // ends here.
    const bool wasSpeaking = s.m_bSpeaking && !wasPaused;
    if (kind4 && s.m_bToFile)
        m_host.reselectEngineForDevice();
    s.stop();
    if (wasPaused) {
        m_host.setReadingCommandsEnabled(true);
        speech.Resume();
        if (kind4)
            speech.ReleaseSapi4Engine();
        setCurrentEditorReadOnly(false);
    }
    if (kind4) {
        if (wasSpeaking)
            speech.Purge();
    } else {
        if (!speech.Purge())
            m_host.showError(kStopErrorMessage);
        // A purged stream reports no end of its own, so the reading ends
        // here; otherwise the commands would stay disabled and the editor
        // read-only after Stop.
        if (wasSpeaking)
            endReading();
    }
    m_spokenSource.clear();
}

ReadingSession& ReadingController::session()
{
    return m_host.session();
}

void ReadingController::WaitBeforeReading(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool ReadingController::ReadNextDocument(bool readNextEnabled)
{
    const ReadingSession& s = m_host.session();
    if (!readNextEnabled || s.m_bSpeaking || !s.m_bReadNextPending)
        return false;
    DocumentList& docs = m_host.documentList();
    const int next = docs.currentDocument() + 1;
    if (next >= docs.tabCount()) {
        docs.setCurrentDocument(docs.tabCount() - 1);
        return false;
    }
    docs.setCurrentDocument(next);
    docs.ShowDocument(next);
    SpeakCurrentDocument();
    return true;
}

} // namespace tw
