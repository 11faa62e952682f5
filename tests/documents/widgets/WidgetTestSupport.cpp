/*
 * Helpers for the document-widget tests. TextPlainIconTheme installs a one-icon theme in a
 * temporary folder for its lifetime and restores the previous theme on destruction. iconKind and
 * documentInvariantError let tests check icons and DocumentList state; the second returns a
 * message for the first broken rule, or an empty string. ModalDriver polls for modal dialogs and
 * answers them with steps queued through expect, in order.
 */
#include "WidgetTestSupport.h"

#include "documents/widgets/CDocEditor.h"
#include "documents/widgets/CDocTabCtrl.h"
#include "documents/widgets/DocumentIcons.h"
#include "documents/widgets/DocumentList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace testsupport {

namespace {
const QString kThemeName = QStringLiteral("tellwick-test");
}

// The old search paths and name are captured before anything is changed, so the destructor
// restores exactly what was active before.
TextPlainIconTheme::TextPlainIconTheme()
    : m_oldPaths(QIcon::themeSearchPaths()), m_oldName(QIcon::themeName())
{
    const QString themeDir = m_dir.filePath(kThemeName);
    QDir().mkpath(themeDir + QStringLiteral("/16/mimetypes"));
    QFile index(themeDir + QStringLiteral("/index.theme"));
    if (index.open(QIODevice::WriteOnly))
        index.write("[Icon Theme]\nName=tellwick-test\nDirectories=16/mimetypes\n\n"
                    "[16/mimetypes]\nSize=16\nType=Fixed\n");
    QFile icon(themeDir + QStringLiteral("/16/mimetypes/text-plain.svg"));
    if (icon.open(QIODevice::WriteOnly))
        icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                   "<rect width=\"16\" height=\"16\" fill=\"#0a0\"/></svg>");
    // The temporary folder becomes the only search path, so only the generated text-plain icon
    // resolves.
    QIcon::setThemeSearchPaths({m_dir.path()});
    QIcon::setThemeName(kThemeName);
}

TextPlainIconTheme::~TextPlainIconTheme()
{
    QIcon::setThemeSearchPaths(m_oldPaths);
    QIcon::setThemeName(m_oldName);
}

QString iconKind(const QIcon& icon)
{
    // A copy of the generic document icon shares its cache key and reports "generic"; otherwise
    // the theme icon's name, or "other" when it has none.
    if (icon.cacheKey() == tw::GenericDocumentIcon().cacheKey())
        return QStringLiteral("generic");
    return icon.name().isEmpty() ? QStringLiteral("other") : icon.name();
}

QString documentInvariantError(tw::DocumentList& list)
{
    tw::CDocTabCtrl* tabs = list.tabControl();
    const auto& entries = list.entries();
    const int n = static_cast<int>(entries.size());
    // The count check comes first, so the loop below may index tabs up to n - 1.
    if (tabs->count() != n)
        return QStringLiteral("%1 tabs for %2 entries").arg(tabs->count()).arg(n);
    for (int i = 0; i < n; ++i) {
        const tw::DocEntry& entry = entries[static_cast<size_t>(i)];
        if (entry.index != i)
            return QStringLiteral("entry %1 has index %2").arg(i).arg(entry.index);
        if (tabs->widget(i) != entry.editor)
            return QStringLiteral("tab %1 shows another entry's editor").arg(i);
        if (tabs->tabText(i) != entry.title)
            return QStringLiteral("tab %1 reads '%2', entry title '%3'")
                .arg(i)
                .arg(tabs->tabText(i), entry.title);
        if (tabs->tabIcon(i).isNull())
            return QStringLiteral("tab %1 has no icon").arg(i);
    }
    const int cur = list.currentDocument();
    if (cur < 0 || cur >= n)
        return QStringLiteral("current document %1 of %2").arg(cur).arg(n);
    if (tabs->currentIndex() != cur)
        return QStringLiteral("tab %1 selected, current document %2")
            .arg(tabs->currentIndex())
            .arg(cur);
    // Exactly the current entry's editor may be visible within the tab control, and every other
    // editor must be hidden.
    for (int i = 0; i < n; ++i) {
        const bool visible = entries[static_cast<size_t>(i)].editor->isVisibleTo(tabs);
        if (visible != (i == cur))
            return QStringLiteral("editor %1 visible: %2 (current %3)")
                .arg(i)
                .arg(visible)
                .arg(cur);
    }
    return {};
}

// Polls every 20 ms through the event loop, so dialogs are found while their own exec loop runs.
ModalDriver::ModalDriver() : m_timer(new QTimer(this))
{
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer->start();
}

void ModalDriver::expect(const QString& objectName, Step step)
{
    m_steps.emplace_back(objectName, std::move(step));
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // m_lastHandled keeps one dialog from being handled again on later ticks while it stays open.
    if (modal == nullptr || !modal->isVisible() || modal == m_lastHandled)
        return;
    m_lastHandled = modal;
    m_seen.append(modal->objectName());
    // A dialog counts as expected only when its objectName equals the next queued step's name; all
    // names seen are kept in m_seen either way.
    if (m_steps.empty() || m_steps.front().first != modal->objectName()) {
        // Unexpected: close it, so that a failing test does not hang.
        modal->close();
        return;
    }
    // The step is taken off the queue before it runs, so a step that calls expect or opens another
    // dialog finds the queue already settled.
    Step step = std::move(m_steps.front().second);
    m_steps.pop_front();
    step(modal);
}

} // namespace testsupport
