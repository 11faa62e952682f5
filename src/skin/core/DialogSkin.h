#pragma once

#include "skin/core/XmlReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tw::skin {

// One control of a dialog as the dialog translation sees it.
struct DialogControl
{
    QString windowClass; // the original control class ("Button", "Static", ...)
    QString text;
    int comboItems = -1; // a combo box's item count
};

// The original control class our widget class stands for, by the widget's
// class chain (most derived first, e.g. {"tw::HyperlinkLabel", "QLabel",
// ...}); empty when the widget is no control of its own.
QString ControlClassFor(const QStringList& classChain);
// Whether the widgets inside a control of that class are controls too
// (group boxes and tab controls hold the dialog's other controls).
bool ControlHoldsControls(const QStringList& classChain);

// The first two characters of every control's class, in order.
QString DialogCookie(const std::vector<DialogControl>& controls);

// The description DialogScan appends to Dialog.xml for one dialog.
QByteArray DialogScanText(const QString& name, const QString& cookie, const QString& caption,
                          const std::vector<DialogControl>& controls);

// What a dialog translation changes: the caption and, per control, a new
// text or the new items of a combo box.
struct DialogTranslation
{
    std::optional<QString> caption;
    struct Change
    {
        int control = 0;
        std::optional<QString> text;
        std::optional<QStringList> comboItems;
    };
    std::vector<Change> changes;
};

// The translation an entry of the dialogs table gives; nothing when the
// entry's cookie differs from the dialog's.
std::optional<DialogTranslation> TranslateDialog(const XmlElement* entry,
                                                 const std::vector<DialogControl>& controls);

} // namespace tw::skin
