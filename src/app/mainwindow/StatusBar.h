#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QSizeGrip;

namespace tw {

// A status bar of parts with fixed right edges (the last part reaches the
// right edge), a size grip, and a progress bar kept over part 3.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPartCount = 4;
    static constexpr int kProgressPart = 3;

    explicit StatusBar(QWidget* parent = nullptr);

    void SetText(int part, const QString& text);
    QString text(int part) const;
    // The area of a part in this widget's coordinates.
    QRect partRect(int part) const;
    QProgressBar* progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeParts();

    QList<QLabel*> m_parts;
    QProgressBar* m_progress = nullptr;
    QSizeGrip* m_grip = nullptr;
};

} // namespace tw
