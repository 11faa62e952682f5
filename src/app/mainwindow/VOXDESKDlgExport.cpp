// The main window's side of speak to file (To File 32779, the editor's
// "Speak to File" 32802): the output settings dialog, then the conversion of
// export/tofile driven with the window's engine, reading controller, tool
// bar, status bar and progress bar, then its message.

#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentList.h"
#include "export/settings/OutputLists.h"
#include "export/tofile/SpeakToFile.h"
#include "export/tofile/ToFileTexts.h"
#include "export/widgets/COutputOption.h"
#include "reading/widgets/ReadingController.h"
#include "speech/engine/CSpeechEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>

namespace tw {

namespace {

constexpr int kMaxFileNameLength = 255;

// "notes.html" is rendered as "notes.wav", not "notes.html.wav".
QString OutputBaseName(const QString& title)
{
    const QFileInfo info(title);
    const QString base = info.completeBaseName();
    return info.suffix().isEmpty() || base.isEmpty() ? title : base;
}

// The window as the conversion's host. The document's editor stays
// read-only while the conversion runs: words are selected as they are
// written, and a key typed over a selection would replace document text.
class WindowToFileHost final : public tofile::ToFileHost
{
public:
    WindowToFileHost(CVOXDESKDlg& window, CDocEditor* editor)
        : m_window(window), m_editor(editor), m_wasReadOnly(editor && editor->isReadOnly())
    {
    }

    ReadingSession& session() override { return m_window.m_state; }
    CSpeechEngine& engine() override { return *m_window.speechEngine(); }

    bool selectEngineForFile() override { return m_window.SelectEngine(true); }

    // The conversion then takes the document from the voice (which also
    // tells the timer not to go on to the next tab: a file is not a reading).
    tofile::SpeakOutcome speakIntoFile(const QString&) override
    {
        const ReadingSession& s = m_window.m_state;
        m_window.reading()->SpeakCurrentDocument();
        // The reading that started has shown itself: this is a conversion.
        showStatus(tofile::kConvertingToWav);
        if (s.m_bSpeaking)
            return tofile::SpeakOutcome::Accepted;
        // The controller has reported a refusal; an empty range it skips.
        return s.m_nSpeakEnd <= s.m_nSpeakStart ? tofile::SpeakOutcome::NothingToSpeak
                                                : tofile::SpeakOutcome::Refused;
    }

    void stopReading() override { m_window.reading()->StopSpeaking(); }

    void showStatus(const QString& text) override
    {
        if (StatusBar* bar = m_window.statusBar())
            bar->SetText(1, text);
    }

    void setProgress(int percent) override { m_window.SetProgress(percent); }

    void setCommandsEnabled(bool enabled, bool pause) override
    {
        m_window.EnableReadingCommands(enabled);
        if (pause)
            m_window.EnableToolbarButton(ID_PAUSE, enabled);
        if (m_editor)
            m_editor->setReadOnly(enabled ? m_wasReadOnly : true);
    }

    void followWord(int start, int end) override
    {
        if (!m_editor || !m_window.m_state.m_bHighlight)
            return;
        const int size = m_editor->document()->characterCount() - 1;
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(std::clamp(start, 0, size));
        cursor.setPosition(std::clamp(end, 0, size), QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
    }

private:
    CVOXDESKDlg& m_window;
    QPointer<CDocEditor> m_editor; // the document may be closed meanwhile
    bool m_wasReadOnly;
};

// Stop leaves a partial file behind (or none, when the MP3 had not been
// started): the status bar says which, so it is not taken for a whole one.
QString CutShortNote(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    return QFileInfo::exists(path) ? QStringLiteral("Stopped: \"%1\" is cut short").arg(name)
                                   : QStringLiteral("Stopped: \"%1\" was not written").arg(name);
}

void showResult(QWidget* owner, const tofile::ToFileResult& result)
{
    if (result.succeeded()) {
        QMessageBox::information(owner, QStringLiteral("Tellwick"), tofile::kFileWritten);
        return;
    }
    if (result.message.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tellwick"), result.message,
                    QMessageBox::Ok, owner);
    QString detail = result.detail;
    if (result.status == tofile::ToFileStatus::CannotOpenFile)
        detail = (detail.isEmpty() ? QString() : detail + QStringLiteral("\n")) + result.outputPath;
    box.setInformativeText(detail);
    box.exec();
}

} // namespace

bool CVOXDESKDlg::CanConvert(int) const
{
    return !m_state.m_bSpeaking && !m_state.m_bToFile && !m_toFileHost && m_pEngine &&
           !m_pEngine->catalogue().isEmpty();
}

qintptr CVOXDESKDlg::OnSpeakToFile(qintptr, qintptr)
{
    // The tray and the editor's menu can ask again while a conversion
    // still waits for its engine.
    if (!CanConvert(ID_TO_FILE) || !m_documents)
        return 0;

    using namespace output;
    COutputOption::Setup setup;
    setup.voiceKind = m_nEngineKind == kEngineKind4 ? VoiceKind::Sapi4 : VoiceKind::Sapi5;
    if (const int index = m_pEngine->sapi5().GetOutputFormat(); isWavQualityIndex(index))
        setup.voiceFormat = wavQualityFormat(index);
    setup.fileName =
        OutputBaseName(m_documents->tabControl()->tabText(m_documents->currentDocument()))
            .left(kMaxFileNameLength);
    setup.profile = m_profile;
    COutputOption dialog(std::move(setup), this);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    DocEntry* doc = m_documents->FindCurrentDocument();
    CDocEditor* editor = doc ? doc->editor : nullptr;
    const QString text = editor ? editor->toPlainText() : QString();
    m_toFileHost = std::make_unique<WindowToFileHost>(*this, editor);
    tofile::ToFileRequest request = tofile::requestFromSettings(m_profile, text, dialog.outputPath());
    request.title = OutputBaseName(m_documents->tabControl()->tabText(m_documents->currentDocument()));
    request.artist = tofile::VoiceNameForTags(m_voice.comboVoice->currentText());
    // With a Flite voice the conversion ends later, from the event loop.
    tofile::StartSpeakToFile(*m_toFileHost, request,
                             [this](const tofile::ToFileResult& result) {
                                 m_toFileHost.reset();
                                 UpdateToolbarStates();
                                 if (result.status == tofile::ToFileStatus::Cancelled)
                                     ShowStatusNote(CutShortNote(result.outputPath));
                                 showResult(this, result);
                             });
    return 0;
}

} // namespace tw
