// The main window's side of the hand-off socket: what a second start hands
// over (its files, and whether to come to the front) arrives here. The
// band's frames come the same way.

#include "app/instance/InstanceHandoff.h"
#include "app/mainwindow/VOXDESKDlg.h"

namespace tw {

std::optional<handoff::Frame> CVOXDESKDlg::OnHandoffFrame(const handoff::Frame& frame)
{
    if (const std::optional<instance::OpenRequest> request = instance::DecodeOpenRequest(frame)) {
        // Answered at once: the second start ends while the files open
        // (and while any message about them waits for the user).
        const instance::OpenRequest r = *request;
        QMetaObject::invokeMethod(
            this, [this, r] { OnSecondStart(r.show, r.files); }, Qt::QueuedConnection);
        return handoff::Frame::handled();
    }
    return OnBandFrame(frame);
}

void CVOXDESKDlg::OnSecondStart(bool show, const QStringList& files)
{
    if (m_bDestroyed)
        return;
    if (show) {
        if (m_bStartHidden || !isVisible())
            RevealWindow();
        else if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    OpenFiles(files);
}

} // namespace tw
