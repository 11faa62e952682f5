/*
 * Hands out icons: fixed ones from this library's compiled resources, each built once in a
 * function-local static, and per-file ones chosen from the desktop theme by the file's MIME type.
 */
#include "documents/widgets/DocumentIcons.h"

#include <QMimeDatabase>

// Resources of a static library are registered by name and must be pulled
// in from code that is certainly linked.
static void initDocumentWidgetResources()
{
    Q_INIT_RESOURCE(documents_widgets);
}

namespace tw {

namespace {

QIcon resourceIcon(const QString& name)
{
    initDocumentWidgetResources();
    return QIcon(QStringLiteral(":/documents/icons/%1.svg").arg(name));
}

} // namespace

QIcon GenericDocumentIcon()
{
    // Built on the first call; every later call returns a copy of this one object, which keeps
    // cacheKey() equal across calls.
    static const QIcon icon = resourceIcon(QStringLiteral("document"));
    return icon;
}

QIcon FileTypeIcon(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.isValid()) {
        // The type's own icon name is tried before its generic one, and a name the theme lacks is
        // passed over.
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
    }
    return GenericDocumentIcon();
}

QIcon SpeakIcon()
{
    static const QIcon icon = resourceIcon(QStringLiteral("speak"));
    return icon;
}

QIcon PauseIcon()
{
    static const QIcon icon = resourceIcon(QStringLiteral("pause"));
    return icon;
}

QIcon StopIcon()
{
    static const QIcon icon = resourceIcon(QStringLiteral("stop"));
    return icon;
}

QIcon SpeakToFileIcon()
{
    static const QIcon icon = resourceIcon(QStringLiteral("tofile"));
    return icon;
}

} // namespace tw
