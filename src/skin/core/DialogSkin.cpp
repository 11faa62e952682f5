/*
 * Maps widget classes to control class names and builds a dialog's scan text and cookie. It then
 * applies translated captions back onto the dialog when the stored cookie still matches. The
 * cookie joins the first two letters of each control's class, so the same sequence of controls is
 * needed on both sides. Controls are matched by position, and only control elements are counted.
 */
#include "skin/core/DialogSkin.h"

namespace tw::skin {

namespace {

struct ClassEntry
{
    const char* widgetClass;
    const char* controlClass;
    bool holdsControls;
};

// Our widget classes and the original controls they stand for; the cookie
// uses the first two letters of the control class.
constexpr ClassEntry kControlClasses[] = {
    {"QPushButton", "Button", false},
    {"QToolButton", "Button", false},
    {"QCheckBox", "Button", false},
    {"QRadioButton", "Button", false},
    {"QGroupBox", "Button", true},
    {"QLabel", "Static", false},
    {"QLineEdit", "Edit", false},
    {"QPlainTextEdit", "Edit", false},
    {"QTextEdit", "Edit", false},
    {"QAbstractSpinBox", "Edit", false},
    {"QComboBox", "ComboBox", false},
    {"QSlider", "msctls_trackbar32", false},
    {"QProgressBar", "msctls_progress32", false},
    {"QTabWidget", "SysTabControl32", true},
    {"QTabBar", "SysTabControl32", false},
};

const ClassEntry* entryFor(const QStringList& classChain)
{
    // The chain is searched from its first class, and the first class found in the table wins. The
    // order of the table decides only which entry is taken when several classes of one chain are
    // listed.
    for (const QString& cls : classChain) {
        for (const ClassEntry& entry : kControlClasses) {
            if (cls == QLatin1String(entry.widgetClass))
                return &entry;
        }
    }
    return nullptr;
}

bool textIsKept(const QString& windowClass)
{
    // Only these classes write their caption into the scan text; every other control is written as
    // an empty element.
    return windowClass.contains(QLatin1String("Static"), Qt::CaseInsensitive) ||
           windowClass.contains(QLatin1String("Button"), Qt::CaseInsensitive);
}

} // namespace

QString ControlClassFor(const QStringList& classChain)
{
    const ClassEntry* entry = entryFor(classChain);
    return entry ? QString::fromLatin1(entry->controlClass) : QString();
}

bool ControlHoldsControls(const QStringList& classChain)
{
    const ClassEntry* entry = entryFor(classChain);
    // A class not in the table counts as holding controls.
    return !entry || entry->holdsControls;
}

QString DialogCookie(const std::vector<DialogControl>& controls)
{
    QString cookie;
    for (const DialogControl& c : controls)
        cookie += c.windowClass.left(2);
    return cookie;
}

QByteArray DialogScanText(const QString& name, const QString& cookie, const QString& caption,
                          const std::vector<DialogControl>& controls)
{
    QString out = QStringLiteral("<dialog name=\"%1\" cookie=\"%2\" caption=\"%3\">\r\n")
                      .arg(name, cookie, caption);
    for (const DialogControl& c : controls) {
        QString text = textIsKept(c.windowClass) ? c.text : QString();
        if (text.isEmpty()) {
            out += QStringLiteral("\t<control/>\r\n");
            continue;
        }
        // Writing ampersands as underscores here is undone for the first underscore when a
        // translation is read back.
        text.replace(QLatin1Char('&'), QLatin1Char('_'));
        text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        out += QStringLiteral("\t<control caption=\"%1\"/>\r\n").arg(text);
    }
    out += QStringLiteral("</dialog>\r\n\r\n");
    return out.toUtf8();
}

std::optional<DialogTranslation> TranslateDialog(const XmlElement* entry,
                                                 const std::vector<DialogControl>& controls)
{
    // A missing entry or a changed sequence of controls gives no translation at all, rather than
    // captions applied to the wrong controls.
    if (!entry || GetAttributeValue(entry, u"cookie") != DialogCookie(controls))
        return std::nullopt;
    DialogTranslation result;
    const QString caption = GetAttributeValue(entry, u"caption");
    if (!caption.isEmpty())
        result.caption = caption;
    size_t index = 0;
    for (const auto& child : entry->children) {
        // Extra control elements beyond the dialog's controls are ignored.
        if (index >= controls.size())
            break;
        if (!child->isNamed(u"control"))
            continue;
        QString text = GetAttributeValue(child.get(), u"caption");
        text.replace(QLatin1String("{n}"), QLatin1String("\r\n"));
        const DialogControl& control = controls[index];
        // An empty caption still uses up its control's position, because the index is advanced
        // either way.
        if (!text.isEmpty()) {
            DialogTranslation::Change change;
            change.control = int(index);
            // Classes beginning with "Co" take their list items from the '|'-separated caption. A
            // count that differs from the combo's item count leaves no change.
            if (control.windowClass.startsWith(QLatin1String("Co"))) {
                const QStringList parts = text.split(QLatin1Char('|'));
                if (parts.size() == control.comboItems)
                    change.comboItems = parts;
            } else {
                // Only the first underscore becomes an ampersand.
                const qsizetype mark = text.indexOf(QLatin1Char('_'));
                if (mark >= 0)
                    text[mark] = QLatin1Char('&');
                change.text = text;
            }
            if (change.text || change.comboItems)
                result.changes.push_back(std::move(change));
        }
        ++index;
    }
    return result;
}

} // namespace tw::skin
