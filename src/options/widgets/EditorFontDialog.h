#pragma once

#include "options/core/EditorFontChoice.h"

#include <QDialog>
#include <optional>

class QFontDialog;
class QPushButton;

namespace tw {

// The font dialog of the General page: face, style, size, underline and
// strike-out, plus the text colour.
class EditorFontDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditorFontDialog(const EditorFontChoice& initial, QWidget* parent = nullptr);

    EditorFontChoice choice() const;

    // Runs the dialog; nothing when the user cancels.
    static std::optional<EditorFontChoice> Choose(QWidget* parent, const EditorFontChoice& initial);

private:
    void showColor();

    QFontDialog* m_fonts = nullptr;
    QPushButton* m_colorButton = nullptr;
    QColor m_color;
};

} // namespace tw
