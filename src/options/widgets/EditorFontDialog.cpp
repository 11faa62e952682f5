/*
 * Embeds Qt's font dialog as a child widget beside a colour button, inside a dialog with OK and
 * Cancel. The font is read back from the embedded dialog's current font, and the colour from a
 * field the colour button updates. Choose runs the dialog modally and returns both only when it is
 * accepted.
 */
#include "options/widgets/EditorFontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

EditorFontDialog::EditorFontDialog(const EditorFontChoice& initial, QWidget* parent)
    : QDialog(parent), m_color(initial.color)
{
    setObjectName(QStringLiteral("EditorFontDialog"));
    setWindowTitle(QStringLiteral("Font"));
    // Qt's own font dialog, embedded without its buttons, with the colour
    // chooser the editor font needs beside it.
    m_fonts = new QFontDialog(initial.font, this);
    // Qt::Widget turns the font dialog into a plain child that the layout can place, rather than a
    // window of its own.
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog |
                        QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    // Set again after the options, so the initial face, style and size are selected in the lists.
    m_fonts->setCurrentFont(initial.font);

    m_colorButton = new QPushButton(QStringLiteral("Color..."), this);
    m_colorButton->setObjectName(QStringLiteral("fontColor"));
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_color, this, QStringLiteral("Color"));
        // A cancelled colour dialog returns an invalid colour, and the current colour stays in
        // place.
        if (chosen.isValid()) {
            m_color = chosen;
            showColor();
        }
    });
    // Shows the starting colour before any click.
    showColor();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("Color:"), this));
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts, 1);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

void EditorFontDialog::showColor()
{
    // Fills a 16 by 16 swatch with the colour and uses it as the button's icon.
    QPixmap swatch(16, 16);
    swatch.fill(m_color);
    m_colorButton->setIcon(swatch);
}

EditorFontChoice EditorFontDialog::choice() const
{
    // Reads the font from the embedded dialog at the moment of the call, together with the last
    // colour chosen.
    return {m_fonts->currentFont(), m_color};
}

std::optional<EditorFontChoice> EditorFontDialog::Choose(QWidget* parent,
                                                         const EditorFontChoice& initial)
{
    EditorFontDialog dialog(initial, parent);
    // exec blocks until OK or Cancel, and closing the window counts as rejected. The dialog is
    // destroyed on return in either case.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tw
