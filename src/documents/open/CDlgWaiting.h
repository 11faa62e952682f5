#pragma once

#include <QDialog>

class QLabel;

namespace tw {

// The small modeless window shown while a file is converted: the file's
// path, centred, under the caption "Analysising File....".
class CDlgWaiting : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 132, IDC_TEXT = 1040 };

    explicit CDlgWaiting(QWidget* owner);

    void SetText(const QString& text);
    QString text() const;

private:
    void CentreOnOwner();

    QLabel* m_text = nullptr;
};

} // namespace tw
