/*
 * Walks a dialog's widget tree to list its skinnable controls in order, then either appends a
 * description of them to a scan file or applies the skin's translation to them. The recursive
 * collector fills two parallel vectors, widgets and DialogControl records, so an index the
 * translation reports picks the matching widget. ApplyDialogSkin computes the cookie from the
 * collected controls before it chooses between scan mode and translation.
 */
#include "skin/widgets/ApplyDialogSkin.h"

#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"
#include "skin/core/SkinManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QTabBar>
#include <QTabWidget>
#include <QPixmap>
#include <QWidget>

namespace tw::skin {

namespace {

// Checks types in a fixed order: a button's text, a label's text, a group box's title, a line
// edit's text, a combo box's current text. Any other widget gives an empty string.
QString textOf(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return QString();
}

// Combo boxes are not handled here; their items are set one by one in ApplyDialogSkin. A widget of
// any other type is left unchanged.
void setTextOf(QWidget* w, QString text)
{
    // Our controls break lines at a line feed.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
}

// Depth-first in the order of children(). Each push goes to both vectors, so index i names the
// same control in each.
void collect(QWidget* parent, std::vector<QWidget*>* widgets, std::vector<DialogControl>* controls)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Separate windows and widgets named "skinFrameEdge" are never counted, so a dialog counts
        // the same with or without a skin frame.
        if (!w || w->isWindow() || w->objectName() == QLatin1String("skinFrameEdge"))
            continue;
        // A tab widget's own tab bar is part of that one control.
        if (qobject_cast<QTabBar*>(w) && qobject_cast<QTabWidget*>(parent))
            continue;
        const QStringList chain = ClassChain(w);
        const QString cls = ControlClassFor(chain);
        // A widget without a control class is not recorded, but it is still searched when
        // ControlHoldsControls allows.
        if (!cls.isEmpty()) {
            // comboItems stays -1 for anything but a combo box.
            DialogControl control{cls, textOf(w), -1};
            if (const auto* combo = qobject_cast<const QComboBox*>(w))
                control.comboItems = combo->count();
            widgets->push_back(w);
            controls->push_back(control);
        }
        if (ControlHoldsControls(chain))
            collect(w, widgets, controls);
    }
}

} // namespace

// Walks the QMetaObject superclass links up to QObject, e.g. a dialog class in namespace tw gives
// "Foo", "QDialog", "QWidget", "QObject".
QStringList ClassChain(const QObject* object)
{
    QStringList chain;
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        QString name = QString::fromLatin1(m->className());
        // Cutting after the last colon drops every level of a nested namespace.
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0)
            name = name.mid(colon + 1);
        chain << name;
    }
    return chain;
}

std::vector<QWidget*> CollectDialogControls(QWidget* dialog, std::vector<DialogControl>* controls)
{
    std::vector<QWidget*> widgets;
    collect(dialog, &widgets, controls);
    return widgets;
}

QString DialogScanFile()
{
    // The file sits in the same folder as the profile file.
    return QFileInfo(Profile().fileName()).absolutePath() + QStringLiteral("/Dialog.xml");
}

bool ApplyDialogSkin(QWidget* dialog, const QString& name, int iconId)
{
    const SkinManager& skins = SkinManager::instance();
    if (iconId) {
        const QImage image = skins.CommandImage(iconId);
        if (!image.isNull())
            dialog->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
    std::vector<DialogControl> controls;
    const std::vector<QWidget*> widgets = CollectDialogControls(dialog, &controls);
    // The cookie is only written out in scan mode.
    const QString cookie = DialogCookie(controls);
    // In scan mode nothing is translated and the result is false even when the file could not be
    // opened.
    if (Profile().GetProfileInt(keys::section::Root, keys::root::DialogScan, 0) != 0) {
        QFile file(DialogScanFile());
        if (file.open(QIODevice::Append))
            file.write(DialogScanText(name, cookie, dialog->windowTitle(), controls));
        return false;
    }
    const std::optional<DialogTranslation> translation = TranslateDialog(skins.Dialog(name), controls);
    // With no translation the dialog keeps its texts; only the icon set above has changed.
    if (!translation)
        return false;
    if (translation->caption)
        dialog->setWindowTitle(*translation->caption);
    for (const DialogTranslation::Change& change : translation->changes) {
        // change.control indexes the widgets vector, which has the same order as the controls
        // passed to TranslateDialog.
        QWidget* w = widgets[size_t(change.control)];
        if (change.text) {
            setTextOf(w, *change.text);
        } else if (change.comboItems) {
            // Only as many items as the change lists are replaced, and only when the widget is a
            // combo box.
            auto* combo = qobject_cast<QComboBox*>(w);
            for (int i = 0; combo && i < change.comboItems->size(); ++i)
                combo->setItemText(i, change.comboItems->at(i));
        }
    }
    return true;
}

} // namespace tw::skin
