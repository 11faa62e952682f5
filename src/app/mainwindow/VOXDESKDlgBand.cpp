// The browser band's messages. lumbra reaches the main window over the
// per-user hand-off socket; each frame is routed through the message map as
// the private message or WM_COPYDATA payload it stands for, and a query's
// answer goes back on the same connection.

#include "app/mainwindow/BandMessages.h"
#include "app/mainwindow/CommandIds.h"
#include "app/mainwindow/VOXDESKDlg.h"
#include "band/handoff/BandSettings.h"
#include "band/handoff/HandoffServer.h"
#include "documents/widgets/DocumentList.h"
#include "reading/widgets/ReadingController.h"
#include "speech/engine/CSpeechEngine.h"

#include <QComboBox>
#include <QThread>

namespace tw {

namespace {

using band::BandSettings;
using band::KeyAccess;

// Only the band's own messages are taken from the socket; the window's
// other private messages are not for outside senders.
bool isBandMessage(quint32 message)
{
    switch (message) {
    case handoff::WM_COPYDATA:
    case handoff::WM_BAND_PAUSE:
    case handoff::WM_BAND_STOP:
    case handoff::WM_BAND_QUERY_VOICE:
    case handoff::WM_BAND_CONFIRM_SAVE:
    case handoff::WM_BAND_QUERY_OUTPUT:
        return true;
    default:
        return false;
    }
}

constexpr int kNewDocumentSettleMs = 200;

} // namespace

void CVOXDESKDlg::StartBandListener()
{
    m_bandServer = new handoff::HandoffServer(
        [this](const handoff::Frame& frame) { return OnBandFrame(frame); }, this);
    if (m_bandServer->listen() != handoff::HandoffServer::ListenResult::Listening)
        qWarning("voxdesk: the band cannot reach this window: %s",
                 qPrintable(m_bandServer->errorString()));
}

std::optional<handoff::Frame> CVOXDESKDlg::OnBandFrame(const handoff::Frame& frame)
{
    if (!isBandMessage(frame.message))
        return std::nullopt;
    if (frame.isCopyData()) {
        BandCopyData data{frame.code, frame.text()};
        m_bandCallArgument = reinterpret_cast<qintptr>(&data);
        OnPrivateMessage(WM_COPYDATA, 0, m_bandCallArgument);
        m_bandCallArgument = 0;
        return std::nullopt;
    }
    BandReply reply;
    m_bandCallArgument = reinterpret_cast<qintptr>(&reply);
    OnPrivateMessage(int(frame.message), 0, m_bandCallArgument);
    m_bandCallArgument = 0;
    if (!reply.answered)
        return std::nullopt;
    return handoff::Frame::copyData(reply.code, reply.text);
}

qintptr CVOXDESKDlg::OnBandQueryVoice(qintptr, qintptr lParam)
{
    auto* reply = lParam == m_bandCallArgument ? reinterpret_cast<BandReply*>(lParam) : nullptr;
    const QString voice = BandSettings().currentEngine(KeyAccess::Create);
    if (reply)
        *reply = BandReply{true, handoff::CD_VOICE_REPLY, voice};
    return 0;
}

qintptr CVOXDESKDlg::OnBandQueryOutput(qintptr, qintptr lParam)
{
    auto* reply = lParam == m_bandCallArgument ? reinterpret_cast<BandReply*>(lParam) : nullptr;
    const QString record = handoff::formatOutputRecord(BandSettings().output(KeyAccess::Create));
    if (reply)
        *reply = BandReply{true, handoff::CD_OUTPUT_REPLY, record};
    return 0;
}

// Pressing Enter in whichever window is titled "Save As" would type into
// windows this program does not own; the browser asks where to save itself.
qintptr CVOXDESKDlg::OnBandConfirmSave(qintptr, qintptr)
{
    return 0;
}

qintptr CVOXDESKDlg::OnCopyData(qintptr, qintptr lParam)
{
    const auto* data =
        lParam == m_bandCallArgument ? reinterpret_cast<const BandCopyData*>(lParam) : nullptr;
    if (!data)
        return 0;
    switch (data->code) {
    case handoff::CD_NEW_DOCUMENT:
        OnBandNewDocument(data->text);
        break;
    case handoff::CD_SPEAK_TEXT:
        OnBandSpeakText(data->text);
        break;
    case handoff::CD_SET_VOICE:
        BandSettings().setCurrentEngine(data->text, KeyAccess::OpenOnly);
        break;
    case handoff::CD_SET_OUTPUT:
        BandSettings().storeOutputRecord(data->text);
        break;
    default:
        break;
    }
    return 0;
}

void CVOXDESKDlg::OnBandNewDocument(const QString& text)
{
    if (!m_documents)
        return;
    m_documents->AddDocument(QStringLiteral("Untitled"), text, false);
    // The new editor settles before the window comes up (the band's sender
    // waits meanwhile).
    QThread::msleep(kNewDocumentSettleMs);
    if (m_bStartHidden) {
        RevealWindow();
    } else {
        show();
        showNormal();
    }
    activateWindow();
}

void CVOXDESKDlg::OnBandSpeakText(const QString& text)
{
    if (!m_pEngine || !m_reading)
        return;
    const QString saved = BandSettings().currentEngine(KeyAccess::Create);
    QComboBox* combo = m_voice.comboVoice;
    if (saved.isEmpty()) {
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    } else {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).compare(saved, Qt::CaseInsensitive) == 0) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    OnVoiceChanged();
    if (combo->currentIndex() >= 0)
        m_reading->SpeakString(text);
}

} // namespace tw
