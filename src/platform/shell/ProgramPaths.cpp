#include "platform/shell/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace tw::ProgramPaths {

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The build tree marks its data folder with this file; an installed program
// finds its data under the prefix instead.
const QLatin1String kDataMarker("tellwick-data");

} // namespace

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return withSlash(dir);
}

QString dataFolder()
{
    const QString local = programFolder();
    if (QFileInfo::exists(local + kDataMarker))
        return local;
    // An installed tree moved as a whole (a staged install, another prefix)
    // keeps its data beside bin/.
    const QString besideBin = QDir::cleanPath(local + QStringLiteral("../share/tellwick"));
    if (QFileInfo(besideBin).isDir())
        return withSlash(besideBin);
    return withSlash(QStringLiteral(TW_INSTALL_DATADIR));
}

QString dataFile(const QString& name)
{
    return dataFolder() + name;
}

QString documentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return withSlash(docs);
}

QString privateTempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tellwick-XXXXXX"));
        if (!dir->isValid())
            return {};
    }
    return withSlash(dir->path());
}

} // namespace tw::ProgramPaths
