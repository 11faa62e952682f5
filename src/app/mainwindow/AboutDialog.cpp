/*
 * Builds the fixed-size About box. The two hyperlink labels and the Close button are real child
 * widgets placed at absolute pixel positions. The white background, the picture and the plain text
 * lines are painted in paintEvent. Both parts use the same coordinates and the same font from
 * textFont, so the painted captions and the link widgets line up. The skin is applied last, once
 * every child exists.
 */
#include "app/mainwindow/AboutDialog.h"

#include "skin/widgets/CSkinDialog.h"
#include "app/mainwindow/Artwork.h"
#include "app/mainwindow/HyperlinkLabel.h"

#include <QPainter>
#include <QPushButton>

namespace tw {

// Shown as text by paintEvent; each of the two constants below is both the text and the address of
// one link.
const QString CAboutDialog::kVersionLine = QStringLiteral("Tellwick Version 2.31.08.08.13");
const QString CAboutDialog::kHomePage = QStringLiteral("https://tellwick.varrow.example/");
const QString CAboutDialog::kSupportEmail = QStringLiteral("support@varrow.example");

namespace {

constexpr QSize kDialogSize(420, 190);
constexpr QRect kPicture(12, 14, 120, 150);
constexpr int kTextLeft = 148;
constexpr int kLinkLeft = 214;
constexpr int kVersionTop = 30;
constexpr int kHomeTop = 74;
constexpr int kEmailTop = 98;

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("About Tellwick"));
    setFixedSize(kDialogSize);
    setFont(textFont());

    m_homePage = new HyperlinkLabel(kHomePage, QUrl(kHomePage), this);
    m_homePage->setObjectName(QStringLiteral("homePageLink"));
    // drawText takes the baseline as y, but a label is placed by its top edge. Moving the label up
    // by the font's ascent puts its text on the same baseline as the painted "Home Page:" caption
    // at kHomeTop.
    m_homePage->move(kLinkLeft, kHomeTop - m_homePage->fontMetrics().ascent());
    m_homePage->resize(m_homePage->sizeHint());
    m_email =
        new HyperlinkLabel(kSupportEmail, QUrl(QStringLiteral("mailto:") + kSupportEmail), this);
    m_email->setObjectName(QStringLiteral("emailLink"));
    m_email->move(kLinkLeft, kEmailTop - m_email->fontMetrics().ascent());
    m_email->resize(m_email->sizeHint());

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    close->resize(84, 26);
    // With the 420 x 190 size, this puts the 84 x 26 button at (324, 152), leaving 12 pixels to
    // its right and below it.
    close->move(kDialogSize.width() - 96, kDialogSize.height() - 38);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    CSkinDialog::SkinMe(this, QStringLiteral("CAboutDialog"));
}

// A 10-pixel "MS Sans Serif", as the box was drawn originally.
QFont CAboutDialog::textFont() const
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(10);
    return f;
}

void CAboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Inside a skin's frame the box is drawn in the client area.
    painter.translate(contentsRect().topLeft());
    // The fill covers the dialog's own size in the translated coordinates, before anything is
    // drawn over it.
    painter.fillRect(QRect(QPoint(), kDialogSize), Qt::white);
    // The picture is rendered again from its SVG on every paint, at the 120 x 150 size of
    // kPicture.
    painter.drawPixmap(
        kPicture.topLeft(),
        Artwork::Render(QStringLiteral(":/icons/about-picture.svg"), kPicture.size()));
    painter.setFont(textFont());
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(kTextLeft, kVersionTop, kVersionLine);
    painter.drawText(kTextLeft, kHomeTop, QStringLiteral("Home Page:"));
    painter.drawText(kTextLeft, kEmailTop, QStringLiteral("Email:"));
}

} // namespace tw
