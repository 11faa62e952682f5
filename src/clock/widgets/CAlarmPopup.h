#pragma once

#include <QBasicTimer>
#include <QRect>
#include <QWidget>

namespace tw {

// The small window that slides out of the corner by the task bar with the
// announcement, stays four seconds, slides back and deletes itself.
// Several may be on screen at once; each lives on its own.
class CAlarmPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 100;
    static constexpr int kWidthAlongEdge = 170; // sliding along the bottom or top
    static constexpr int kWidthBeside = 180;    // sliding up beside a left task bar
    static constexpr int kStayMs = 4000;
    static constexpr int kStepMs = 1;

    // The edge the task bar occupies, which decides the corner.
    enum class Edge { Bottom, Top, Left };

    struct Placement
    {
        Edge edge = Edge::Bottom;
        QRect full;   // where the pop-up is when fully out
        int step = 2; // pixels per step of the slide
    };

    // The corner for a screen whose work area (the screen without the task
    // bar) is `work`. A task bar at the right, or one not found, counts as
    // one at the bottom.
    static Placement PlacementFor(const QRect& screen, const QRect& work);

    enum class Phase { Growing, Staying, Shrinking, Done };

    // Shows itself on the primary screen at once.
    explicit CAlarmPopup(const QString& sentence);

    QString sentence() const { return m_sentence; }
    Phase phase() const { return m_phase; }
    bool textUnderlined() const { return m_hovered; }
    Placement placement() const { return m_placement; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyHeight(int height);
    void slideStep();

    QString m_sentence;
    Placement m_placement;
    Phase m_phase = Phase::Growing;
    int m_height = 0;
    bool m_hovered = false;
    QBasicTimer m_slide;
    QBasicTimer m_stay;
};

} // namespace tw
