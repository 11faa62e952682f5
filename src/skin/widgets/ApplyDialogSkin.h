#pragma once

#include "skin/core/DialogSkin.h"

#include <QString>
#include <QStringList>

#include <vector>

class QObject;
class QWidget;

namespace tw::skin {

// The class names of an object, most derived first, without namespaces.
QStringList ClassChain(const QObject* object);

// The dialog's controls in order, as the dialog translation counts them.
std::vector<QWidget*> CollectDialogControls(QWidget* dialog, std::vector<DialogControl>* controls);

// Where the DialogScan description goes: Dialog.xml in the user's
// configuration folder.
QString DialogScanFile();

// With "DialogScan" set: appends the dialog's description to Dialog.xml
// and changes nothing. Otherwise applies the skin's translation of the
// dialog when its cookie matches; an icon id sets the window icon from the
// command's picture. True when a translation applied.
bool ApplyDialogSkin(QWidget* dialog, const QString& name, int iconId);

} // namespace tw::skin
