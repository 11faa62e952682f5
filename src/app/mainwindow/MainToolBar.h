#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QMenu;
class QToolButton;

namespace tw {

// The main window's tool bar: eleven buttons with text under a 32 x 32
// image, fixed at 56 pixels wide, and a drop-down arrow beside Speak that
// opens the speak-mode menu. Clicks are reported as command ids; the
// window routes them.
class MainToolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kButtonWidth = 56;
    static constexpr int kImageSide = 32;

    explicit MainToolBar(QWidget* parent = nullptr);

    QToolButton* button(int commandId) const { return m_buttons.value(commandId); }
    QToolButton* speakArrow() const { return m_speakArrow; }
    // The speak-mode menu (menu 153) shown by the arrow.
    QMenu* speakTypeMenu() const { return m_speakTypeMenu; }
    QList<int> commandIds() const { return m_order; }

    void EnableButton(int commandId, bool enabled);
    void SetButtonText(int commandId, const QString& text);

Q_SIGNALS:
    void commandTriggered(int commandId);
    // The speak-mode menu is about to open: the window marks the current mode.
    void speakTypeMenuAboutToShow();

private:
    void addButton(int commandId, const QString& text, const QString& image);
    void addSeparator();
    void addSpeakArrow();

    QMap<int, QToolButton*> m_buttons;
    QList<int> m_order;
    QToolButton* m_speakArrow = nullptr;
    QMenu* m_speakTypeMenu = nullptr;
};

} // namespace tw
