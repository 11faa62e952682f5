#pragma once

#include <QWidget>

class QComboBox;

namespace tw {

class ClipboardSettingControls;

// The "ClipBoard" page of the settings dialog: the six Clipboard settings,
// each written the moment it changes.
class CPageClipboard : public QWidget
{
    Q_OBJECT

public:
    explicit CPageClipboard(QWidget* parent = nullptr);

    static const QStringList& actionNames();

private:
    ClipboardSettingControls* m_settings = nullptr;
    QComboBox* m_defaultAction = nullptr; // 1066
};

} // namespace tw
