/*
 * A tab widget whose tab bar's tooltip events are caught by eventFilter and answered from a map of
 * texts keyed by tab position, which RemoveTabTip keeps in step as tabs go.
 */
#include "documents/widgets/CDocTabCtrl.h"

#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>

namespace tw {

namespace {
constexpr int kTipKeyBase = 100;
constexpr int kTabControlId = 1041;
} // namespace

CDocTabCtrl::CDocTabCtrl(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabDocs%1").arg(kTabControlId));
    setIconSize(QSize(16, 16));
    setDocumentMode(false);
    setUsesScrollButtons(true);
    tabBar()->installEventFilter(this);
}

QString CDocTabCtrl::TipKey(int position)
{
    return QString::number(position + kTipKeyBase);
}

void CDocTabCtrl::SetTabTip(int position, const QString& text)
{
    m_tips.insert(TipKey(position), text);
}

void CDocTabCtrl::RemoveTabTip(int position)
{
    const int n = count();
    // Each later tip moves down one key: with three tabs and position 0, tip 1 goes to key 0 and
    // tip 2 to key 1; a missing later tip clears its new key.
    for (int p = position; p <= n - 2; ++p) {
        const auto next = m_tips.constFind(TipKey(p + 1));
        if (next != m_tips.cend())
            m_tips.insert(TipKey(p), next.value());
        else
            m_tips.remove(TipKey(p));
    }
    // Drops the last key, now a duplicate, or the position's own key when it lies beyond the tabs.
    m_tips.remove(TipKey(qMax(n - 1, position)));
}

QString CDocTabCtrl::GetTabTip(int position) const
{
    return m_tips.value(TipKey(position), QStringLiteral("Untitled"));
}

bool CDocTabCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int position = tabBar()->tabAt(help->pos());
        if (position >= 0)
            QToolTip::showText(help->globalPos(), GetTabTip(position), tabBar(),
                               tabBar()->tabRect(position));
        else
            QToolTip::hideText();
        // Every tooltip event on the bar is consumed, even over no tab, so the bar shows none of
        // its own.
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace tw
