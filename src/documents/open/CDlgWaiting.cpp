/*
 * Builds a modeless, fixed-size waiting dialog: one centred, wrapping, plain-text label in a
 * vertical layout, skinned, then placed over the middle of its owner's window; SetText and text()
 * go straight to that label.
 */
#include "skin/widgets/CSkinDialog.h"
#include "documents/open/CDlgWaiting.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {
// 326 x 46 dialog units at 1.5 and 1.625 pixels per unit.
constexpr int kWidth = 489;
constexpr int kHeight = 75;
} // namespace

CDlgWaiting::CDlgWaiting(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CDlgWaiting"));
    setWindowTitle(QStringLiteral("Analysising File...."));
    setModal(false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    setFixedSize(kWidth, kHeight);

    m_text = new QLabel(this);
    // The object name joins the control's name and id, here "IDC_TEXT_1040".
    m_text->setObjectName(QStringLiteral("IDC_TEXT_%1").arg(int(IDC_TEXT)));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextFormat(Qt::PlainText); // a file name is never markup
    m_text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    CSkinDialog::SkinMe(this, QStringLiteral("CDlgWaiting"));
    CentreOnOwner();
}

void CDlgWaiting::SetText(const QString& text)
{
    m_text->setText(text);
}

QString CDlgWaiting::text() const
{
    return m_text->text();
}

void CDlgWaiting::CentreOnOwner()
{
    const QWidget* owner = parentWidget();
    // Without an owner the dialog keeps the position Qt gives it.
    if (!owner)
        return;
    const QRect frame = owner->window()->frameGeometry();
    // Centres on the frame of the owner's top-level window, not the owner widget itself, using the
    // constants that setFixedSize has already made the dialog's size.
    move(frame.center() - QPoint(kWidth / 2, kHeight / 2));
}

} // namespace tw
