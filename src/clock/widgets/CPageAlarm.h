#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tw {

class AlarmAnnouncer;

// The "Alarm" page of the settings dialog: the talking clock's settings,
// written as they change, a live preview of the sentence with the current
// hour and minute, the date and time, and Test.
class CPageAlarm : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // Returns the chosen file, or an empty string when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& current)>;

    static constexpr int kIntervalMaximum = 3000;

    // `announcer` receives Test's announcement; without one Test is hidden.
    explicit CPageAlarm(AlarmAnnouncer* announcer, QWidget* parent = nullptr);

    // For tests: the time shown, and the "..." dialog.
    void setClock(Clock clock);
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // "%d-%d-%d %d:%d:%d" of year, month, day, hour, minute, second.
    static QString FormatDateTime(const QDateTime& time);

    // One tick of the page's clock (also run once when the page is made).
    void OnPageTimer();
    void OnTest();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void buildControls();
    void layOut();
    void load();
    void connectWriters();
    void updateEnabled();
    void browseSoundFile();

    AlarmAnnouncer* m_announcer = nullptr;
    Clock m_clock;
    FileChooser m_chooseFile;
    QBasicTimer m_timer; // the page timer 43690
    bool m_initialising = true;

    QCheckBox* m_enable = nullptr; // 1080
    QLabel* m_everyLabel = nullptr;
    QSpinBox* m_interval = nullptr; // 1082 with spin 1067
    QLabel* m_minutesLabel = nullptr;
    QLineEdit* m_text1 = nullptr;   // 1084
    QLabel* m_hour = nullptr;       // 1087
    QLineEdit* m_text2 = nullptr;   // 1085
    QLabel* m_minute = nullptr;     // 1088
    QLineEdit* m_text3 = nullptr;   // 1086
    QCheckBox* m_playWav = nullptr; // 1089
    QLabel* m_wavLabel = nullptr;
    QLineEdit* m_wavFile = nullptr;  // 1091
    QPushButton* m_browse = nullptr; // 1092
    QLabel* m_afterLabel = nullptr;
    QLineEdit* m_afterText = nullptr; // 1096
    QCheckBox* m_popup = nullptr;     // 1097
    QLabel* m_now = nullptr;          // 1079
    QPushButton* m_test = nullptr;    // 1094
};

} // namespace tw
