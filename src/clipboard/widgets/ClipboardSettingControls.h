#pragma once

#include <QObject>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace tw {

// The clipboard settings shown both in the prompt and on the ClipBoard page.
// Each control writes its setting the moment it changes.
class ClipboardSettingControls : public QObject
{
    Q_OBJECT

public:
    // The prompt's box is "Don't display the dialog,but still watch
    // clipboard" (ticked when IfPrompt is 0); the page's is "Prompt to copy
    // from clipboard" (ticked when IfPrompt is 1).
    enum class PromptBoxSense { DontDisplay, Prompt };

    // The controls are children of `owner`; the caller lays them out.
    ClipboardSettingControls(PromptBoxSense sense, QWidget* owner);

    // Fills the controls from the settings without writing anything back.
    void Load();
    // Further controls that are usable only while watching.
    void AddWatchDependent(QWidget* widget);

    QCheckBox* watch = nullptr; // 1059
    QLabel* ignoreLengthLabel = nullptr;
    QSpinBox* ignoreLength = nullptr; // 1061 with spin 1067
    QLabel* charactersLabel = nullptr;
    QCheckBox* ignoreChanged = nullptr; // 1062
    QCheckBox* promptBox = nullptr;     // 1063
    QLabel* promptTimeLabel = nullptr;
    QSpinBox* promptTime = nullptr; // 1064 with spin 1068
    QLabel* secondLabel = nullptr;

    static constexpr int kNumberMaximum = 30000;

private:
    void UpdateEnabled();
    bool ifPromptFromBox() const;

    PromptBoxSense m_sense;
    bool m_initialising = true;
    std::vector<QWidget*> m_watchDependents;
};

} // namespace tw
