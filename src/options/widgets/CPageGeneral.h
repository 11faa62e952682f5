#pragma once

#include "options/core/EditorFontChoice.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tw {

struct IntSetting;

// What the General page needs from outside.
struct GeneralPageServices
{
    // Gives every open editor the font and colours of the settings
    // (DocumentList::ApplyEditorFont); run after Font and Backcolor.
    std::function<void()> applyEditorFont;
    // The program the autostart entry starts; empty: the running one.
    QString programPath;
    // The font and colour dialogs; empty: the standard ones. Nothing
    // returned means cancelled.
    std::function<std::optional<EditorFontChoice>(QWidget*, const EditorFontChoice&)> chooseFont;
    std::function<std::optional<QColor>(QWidget*, const QColor&)> chooseColor;
};

// The "General" page: editor font and background, highlighting, start at
// login, reading the next document, staying in the tray, and the
// characters to ignore. Every change is written at once.
class CPageGeneral : public QWidget
{
    Q_OBJECT

public:
    explicit CPageGeneral(GeneralPageServices services, QWidget* parent = nullptr);

    void OnFont();
    void OnBackColor();

private:
    void buildLayout();
    void setUpCheckBox(QCheckBox* box, const IntSetting& setting);
    void sideEffects(QCheckBox* box, bool on);
    QString programPath() const;
    qreal dpi() const;

    GeneralPageServices m_services;
    bool m_initialising = true;
    QPushButton* m_font = nullptr;      // 1099
    QPushButton* m_backColor = nullptr; // 1100
    QCheckBox* m_highlight = nullptr;   // 1101
    QCheckBox* m_login = nullptr;       // 1102
    QCheckBox* m_readNext = nullptr;    // 1103
    QCheckBox* m_residesTray = nullptr; // 1106
    QCheckBox* m_ignore = nullptr;      // 1104
    QLineEdit* m_ignoreText = nullptr;  // 1105
    QLabel* m_ignoreLabel = nullptr;    // 1107
};

} // namespace tw
