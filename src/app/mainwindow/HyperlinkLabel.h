#pragma once

#include <QLabel>
#include <QUrl>

namespace tw {

// A label that shows its text as a link with a hand cursor and asks the
// desktop to open its address when clicked.
class HyperlinkLabel : public QLabel
{
    Q_OBJECT

public:
    HyperlinkLabel(const QString& text, QUrl address, QWidget* parent = nullptr);

    QUrl address() const { return m_address; }
    // Opens the address; says so in a message box when the desktop cannot.
    bool Open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_address;
};

} // namespace tw
