/*
 * Replaces a dialog's desktop frame with one drawn from the skin's window skin. SkinMe finds that
 * skin and, while a skin is loaded, creates a CSkinDialog as a child of the dialog and installs
 * it. Install makes the window frameless, grows its contents margins by the skin's borders, and
 * covers those margins with SkinFrameEdge widgets. Mouse events on the edges reach the OnFrame
 * methods, which keep the hot and pressed caption buttons in the window skin and move or resize
 * the dialog by following the pointer. An event filter keeps edges, mask and painting in step with
 * resizes and state changes, and after the first show watches the native window to correct its
 * position.
 */
#include "skin/widgets/CSkinDialog.h"

#include "skin/core/SkinManager.h"
#include "skin/widgets/ApplyDialogSkin.h"
#include "skin/widgets/SkinFrameEdge.h"
#include "skin/widgets/WindowSystemPosition.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QElapsedTimer>

#include <algorithm>

namespace tw {

namespace {

// The dialog property under which its CSkinDialog is stored; Of reads it back.
const char kSkinProperty[] = "tw_skinDialog";

// Caption, buttons and client area give no edges, so a test on the result is true only for borders
// and corners.
Qt::Edges edgesOf(skin::HitTest hit)
{
    using skin::HitTest;
    switch (hit) {
    case HitTest::Left: return Qt::LeftEdge;
    case HitTest::Right: return Qt::RightEdge;
    case HitTest::Top: return Qt::TopEdge;
    case HitTest::Bottom: return Qt::BottomEdge;
    case HitTest::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case HitTest::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case HitTest::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case HitTest::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// Opposite corners share a cursor: top-left with bottom-right, top-right with bottom-left.
Qt::CursorShape cursorFor(skin::HitTest hit)
{
    using skin::HitTest;
    switch (hit) {
    case HitTest::Left:
    case HitTest::Right: return Qt::SizeHorCursor;
    case HitTest::Top:
    case HitTest::Bottom: return Qt::SizeVerCursor;
    case HitTest::TopLeft:
    case HitTest::BottomRight: return Qt::SizeFDiagCursor;
    case HitTest::TopRight:
    case HitTest::BottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// The class chain a window skin is looked up by: the dialog's own classes,
// then the skinned dialog base.
QStringList lookupChain(const QWidget* dialog)
{
    QStringList chain;
    for (const QString& cls : skin::ClassChain(dialog)) {
        // Stops at the first Qt class, so "Foo", "QDialog", "QWidget", "QObject" becomes "Foo",
        // "CSkinDialog".
        if (cls.startsWith(QLatin1Char('Q')))
            break;
        chain << cls;
    }
    chain << QStringLiteral("CSkinDialog");
    return chain;
}

// Dialog backgrounds take the skin's colour, or its watermark picture.
void applyBackground(QWidget* dialog, const skin::WindowSkin* windowSkin)
{
    QPalette palette = dialog->palette();
    // A watermark wins over the "dialog.back" colour.
    if (windowSkin && !windowSkin->watermark.isNull())
        palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(windowSkin->watermark)));
    else
        palette.setColor(QPalette::Window,
                         QColor::fromRgb(skin::SkinManager::instance().Colour(QStringLiteral("dialog.back"))));
    dialog->setPalette(palette);
    // Without auto-fill the palette's Window brush would not be painted behind the children.
    dialog->setAutoFillBackground(true);
}

} // namespace

bool CSkinDialog::SkinMe(QWidget* dialog, const QString& givenName, int iconId)
{
    skin::SkinManager& skins = skin::SkinManager::instance();
    if (!dialog)
        return false;
    // With no name given, the most derived class name is used.
    const QString name = givenName.isEmpty() ? skin::ClassChain(dialog).value(0) : givenName;
    // The exact name is tried first, then the class chain ending in "CSkinDialog".
    const skin::WindowSkin* found = skins.GetWindowSkin(name, QString());
    if (!found)
        found = skins.GetWindowSkin(lookupChain(dialog));
    // The translation runs even without a loaded skin, so its result is what is returned when no
    // skin is loaded or no window skin is found.
    const bool translated = skin::ApplyDialogSkin(dialog, name, iconId);
    if (!skins.IsLoaded())
        return translated;
    // The background is set even when no window skin was found.
    applyBackground(dialog, found);
    if (!found)
        return translated;
    // Created as the dialog's child, so it is deleted with the dialog.
    auto* skinning = new CSkinDialog(dialog, found);
    skinning->Install();
    return true;
}

CSkinDialog* CSkinDialog::Of(const QWidget* dialog)
{
    return dialog ? dialog->property(kSkinProperty).value<CSkinDialog*>() : nullptr;
}

CSkinDialog::CSkinDialog(QWidget* dialog, const skin::WindowSkin* skin)
    : QObject(dialog), m_dialog(dialog), m_skin(const_cast<skin::WindowSkin*>(skin))
{
    setObjectName(QStringLiteral("skinDialog"));
    dialog->setProperty(kSkinProperty, QVariant::fromValue(this));
}

void CSkinDialog::Install()
{
    // Size and sizability are read before the margins grow and setFixedSize makes minimum equal
    // maximum.
    const skin::FrameBorders b = m_skin->borders();
    const QSize client = m_dialog->size();
    const bool fixedSize = !IsSizable();
    m_dialog->setWindowFlag(Qt::FramelessWindowHint, true);
    // The dialog keeps its client area; the frame is drawn in its margins.
    const QMargins old = m_dialog->contentsMargins();
    m_dialog->setContentsMargins(old.left() + b.left, old.top() + b.top, old.right() + b.right,
                                 old.bottom() + b.bottom);
    // Controls placed by hand move into the client area with it.
    if (!m_dialog->layout()) {
        for (QObject* child : m_dialog->children()) {
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                w->move(w->pos() + QPoint(b.left, b.top));
        }
    }
    for (auto& edge : m_edges)
        edge = new SkinFrameEdge(this, m_dialog);
    m_dialog->installEventFilter(this);
    // For example a 300×200 client with borders 4, 24, 4, 4 (left, top, right, bottom) gives a
    // 308×228 window.
    const QSize window(client.width() + b.left + b.right, client.height() + b.top + b.bottom);
    if (fixedSize)
        m_dialog->setFixedSize(window);
    else
        m_dialog->resize(window);
    PlaceEdges();
    UpdateRegion();
}

void CSkinDialog::PlaceEdges()
{
    const skin::FrameBorders b = m_skin->borders();
    const int w = m_dialog->width();
    const int h = m_dialog->height();
    // The rectangles run top, left, right, bottom, so m_edges[i] takes rects[i]. The side edges
    // span only between the top and bottom bands: for 308×228 with those borders the left edge is
    // (0, 24, 4, 200).
    const QRect rects[] = {
        QRect(0, 0, w, b.top),
        QRect(0, b.top, b.left, h - b.top - b.bottom),
        QRect(w - b.right, b.top, b.right, h - b.top - b.bottom),
        QRect(0, h - b.bottom, w, b.bottom),
    };
    for (size_t i = 0; i < m_edges.size(); ++i) {
        m_edges[i]->setGeometry(rects[i]);
        // A zero-width border is hidden rather than left as an empty widget; raise keeps each edge
        // above the controls.
        m_edges[i]->setVisible(rects[i].width() > 0 && rects[i].height() > 0);
        m_edges[i]->raise();
    }
}

void CSkinDialog::UpdateRegion()
{
    // A minimised window's mask is left alone, and a maximised one is unmasked so the whole screen
    // area shows. Otherwise the skin's region for the current size is used, or no mask.
    if (m_dialog->isMinimized())
        return;
    if (m_dialog->isMaximized()) {
        m_dialog->clearMask();
        return;
    }
    const std::optional<QRegion> region = m_skin->region(m_dialog->size());
    if (region)
        m_dialog->setMask(*region);
    else
        m_dialog->clearMask();
}

void CSkinDialog::RepaintFrame()
{
    for (SkinFrameEdge* edge : m_edges)
        edge->update();
}

bool CSkinDialog::IsActive() const
{
    return m_dialog->isActiveWindow();
}

bool CSkinDialog::IsSizable() const
{
    // A dialog is sizable only while its minimum and maximum differ.
    return m_dialog->minimumSize() != m_dialog->maximumSize();
}

int CSkinDialog::ButtonAt(const QPoint& pos) const
{
    using skin::HitTest;
    // Any hit other than the four caption buttons gives 0.
    switch (m_skin->hitTest(pos, m_dialog->size(), IsSizable(), m_dialog->isMaximized())) {
    case HitTest::SystemMenu: return skin::SystemAnchor;
    case HitTest::MinButton: return skin::MinimiseAnchor;
    case HitTest::MaxButton: return skin::MaximiseAnchor;
    case HitTest::CloseButton: return skin::CloseAnchor;
    default: return 0;
    }
}

void CSkinDialog::OnFrameMouseMove(const QPoint& pos)
{
    // m_drag other than Client means a move or resize is under way. If the left button is already
    // up, the release was missed and the drag ends here.
    if (m_drag != skin::HitTest::Client) {
        if (QApplication::mouseButtons() & Qt::LeftButton) {
            FollowDrag();
            return;
        }
        m_drag = skin::HitTest::Client;
    }
    const skin::HitTest hit = m_skin->hitTest(pos, m_dialog->size(), IsSizable(), m_dialog->isMaximized());
    for (SkinFrameEdge* edge : m_edges)
        edge->setCursor(cursorFor(hit));
    int n = ButtonAt(pos);
    // While a button is held, moving off it unlights it; the pressed state is dropped only once
    // the mouse button is up, so coming back relights it.
    if (m_skin->pressedButton && n != m_skin->pressedButton) {
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            m_skin->pressedButton = 0;
        n = 0;
    }
    // Repaints only when the hot button changes.
    if (n == m_skin->hotButton)
        return;
    m_skin->hotButton = n;
    RepaintFrame();
}

void CSkinDialog::OnFrameLeave()
{
    // While a button is pressed the hot state is kept, so OnFrameRelease can still check it.
    if (m_skin->hotButton && !m_skin->pressedButton) {
        m_skin->hotButton = 0;
        RepaintFrame();
    }
}

void CSkinDialog::OnFramePress(const QPoint& pos)
{
    const int button = ButtonAt(pos);
    if (!button) {
        const skin::HitTest hit =
            m_skin->hitTest(pos, m_dialog->size(), IsSizable(), m_dialog->isMaximized());
        // Only the caption or a border starts a drag; the pointer's screen position and the
        // dialog's geometry at this moment are what FollowDrag measures from.
        if (hit == skin::HitTest::Caption || edgesOf(hit)) {
            m_drag = hit;
            m_dragStart = QCursor::pos();
            m_dragGeometry = m_dialog->geometry();
        }
        return;
    }
    // Caption buttons act on release in OnFrameRelease; only the system button acts at once.
    m_skin->hotButton = m_skin->pressedButton = button;
    RepaintFrame();
    if (button == skin::SystemAnchor)
        RunSystemMenu();
}

// Moving and resizing follow the pointer here rather than through the
// window manager's move/resize request: Qt 6.4 on X11 sends that request
// with window-relative pointer coordinates, and the window jumps away.
void CSkinDialog::FollowDrag()
{
    // The offset is always taken from the press, so rounding does not build up over many moves.
    const QPoint delta = QCursor::pos() - m_dragStart;
    if (m_drag == skin::HitTest::Caption) {
        QRect moved = m_dragGeometry.translated(delta);
        if (const QScreen* screen = m_dialog->screen())
            moved.moveTopLeft(skin::SnapToWorkArea(moved, screen->availableGeometry()));
        m_dialog->move(moved.topLeft());
        return;
    }
    const Qt::Edges edges = edgesOf(m_drag);
    QRect r = m_dragGeometry;
    const QSize minimum = m_dialog->minimumSize().expandedTo(QSize(1, 1));
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(r.right() + delta.x(), r.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() - 1 + minimum.height()));
    m_dialog->setGeometry(r);
}

void CSkinDialog::RunSystemMenu()
{
    // Timed from the menu's opening, so a second click on the system button within kDoubleClickMs
    // counts as a double-click.
    QElapsedTimer since;
    since.start();
    const QRect anchor = m_skin->anchorRect(skin::SystemAnchor, m_dialog->size());
    QMenu menu;
    QAction* restore = menu.addAction(QStringLiteral("Restore"));
    restore->setEnabled(m_dialog->isMaximized() || m_dialog->isMinimized());
    QAction* minimise = menu.addAction(QStringLiteral("Minimize"));
    QAction* maximise = menu.addAction(QStringLiteral("Maximize"));
    maximise->setEnabled(IsSizable() && !m_dialog->isMaximized());
    menu.addSeparator();
    QAction* close = menu.addAction(QStringLiteral("Close"));
    // exec blocks until the menu closes, and the menu opens under the system button.
    const QAction* chosen = menu.exec(m_dialog->mapToGlobal(anchor.bottomLeft()));
    // The button state is cleared here, after the modal menu closes.
    m_skin->hotButton = m_skin->pressedButton = 0;
    if (!chosen) {
        const QPoint cursor = m_dialog->mapFromGlobal(QCursor::pos());
        // A quick second click on the system button closes the window.
        if (since.elapsed() >= kDoubleClickMs || ButtonAt(cursor) != skin::SystemAnchor) {
            RepaintFrame();
            return;
        }
        chosen = close;
    }
    if (chosen == close)
        m_dialog->close();
    else if (chosen == minimise)
        m_dialog->showMinimized();
    else if (chosen == maximise)
        m_dialog->showMaximized();
    else if (chosen == restore)
        m_dialog->showNormal();
    RepaintFrame();
}

void CSkinDialog::OnFrameRelease(const QPoint& pos)
{
    // The release that ends a move or resize presses no button.
    if (m_drag != skin::HitTest::Client) {
        m_drag = skin::HitTest::Client;
        return;
    }
    const int pressed = m_skin->pressedButton;
    // A button acts only when the press, the hover and the release are all on that button, so
    // dragging off it cancels.
    if (pressed && pressed == m_skin->hotButton && pressed == ButtonAt(pos)) {
        if (pressed == skin::MinimiseAnchor)
            m_dialog->showMinimized();
        else if (pressed == skin::MaximiseAnchor)
            m_dialog->isMaximized() ? m_dialog->showNormal() : m_dialog->showMaximized();
        else if (pressed == skin::CloseAnchor)
            m_dialog->close();
    }
    m_skin->hotButton = m_skin->pressedButton = 0;
    RepaintFrame();
}

void CSkinDialog::OnFrameDoubleClick(const QPoint& pos)
{
    // A double-click on the system button closes the window, as a quick second click does in
    // RunSystemMenu.
    if (ButtonAt(pos) == skin::SystemAnchor)
        m_dialog->close();
}

// A frameless window's place as Qt has it can be wrong after it is shown.
// Qt learns a top-level's place from the ConfigureNotify of its own move,
// but reads the position (XTranslateCoordinates) only when it gets round
// to the event; by then the window manager has often put the window into a
// frame it has not placed yet, and Qt reads that frame's (0,0). With the
// desktop's frame the manager moves the window inside its frame and says
// so, which corrects Qt; a frameless window stays where it asked to be, so
// nothing ever corrects it, and everything placed by mapToGlobal (the
// drop-down menus, the system menu) opens at window coordinates. Once the
// window is on the screen the X server is asked where it really is.
void CSkinDialog::WatchNativeWindow()
{
    QWindow* window = m_dialog->windowHandle();
    // The native window exists only once shown, hence the call on Show. The check stops a second
    // filter on the same handle, and a new handle gets watched.
    if (!window || window == m_window)
        return;
    m_window = window;
    window->installEventFilter(this);
}

bool CSkinDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && watched != m_dialog) {
        // Each Expose of the native window re-reads its position; the event still goes on.
        if (event->type() == QEvent::Expose)
            SyncWindowPosition(m_window);
        return false;
    }
    if (watched != m_dialog)
        return false;
    // Every event reaches the dialog; the filter only reacts.
    switch (event->type()) {
    case QEvent::Show:
        WatchNativeWindow();
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        PlaceEdges();
        UpdateRegion();
        break;
    case QEvent::ChildAdded:
        // Controls made later stay below the frame.
        for (SkinFrameEdge* edge : m_edges)
            if (edge)
                edge->raise();
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ActivationChange:
        RepaintFrame();
        break;
    default:
        break;
    }
    return false;
}

} // namespace tw
