#pragma once

#include <QDialog>

namespace tw {

class HyperlinkLabel;

// The About box: our picture, the version line and the two links.
class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString kVersionLine;
    static const QString kHomePage;
    static const QString kSupportEmail;

    explicit CAboutDialog(QWidget* parent = nullptr);

    HyperlinkLabel* homePageLink() const { return m_homePage; }
    HyperlinkLabel* emailLink() const { return m_email; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    HyperlinkLabel* m_homePage = nullptr;
    HyperlinkLabel* m_email = nullptr;
};

} // namespace tw
