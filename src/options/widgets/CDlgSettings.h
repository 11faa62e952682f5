#pragma once

#include "options/widgets/CPageGeneral.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace tw {

class AlarmAnnouncer;

struct SettingsDialogServices
{
    GeneralPageServices general;
    // Receives the Alarm page's Test; without one Test is not offered.
    AlarmAnnouncer* alarmAnnouncer = nullptr;
};

// The modal settings dialog: the pages "ClipBoard", "Alarm" and "General"
// on a tab control and a Close button. Every control writes its setting at
// once, so there is nothing to apply or cancel.
class CDlgSettings : public QDialog
{
    Q_OBJECT

public:
    enum ControlId : int {
        IDC_CLOSE = 1124,
        IDC_OPTION_TAB = 1022,
    };
    enum Page : int { kPageClipboard = 0, kPageAlarm = 1, kPageGeneral = 2, kPageCount = 3 };

    explicit CDlgSettings(SettingsDialogServices services, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QWidget* page(int index) const;

private:
    void OnTabClicked(int index);

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace tw
