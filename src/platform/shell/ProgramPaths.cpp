#include "platform/shell/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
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
    const QString configured = QStringLiteral(TW_INSTALL_DATADIR);
    if (QFileInfo(configured).isDir())
        return withSlash(configured);
    // Neither exists: name the folder an installed program expects, which
    // is what a message about the missing data should point at.
    return withSlash(besideBin);
}

QString missingDataMessage()
{
    const QString folder = dataFolder();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The program data folder %1 is missing: the manual and the talking "
                              "clock's sound are not available. Install Tellwick again to restore it.")
            .arg(folder);
    QStringList missing;
    for (const char* name : {"help/index.html", "ringout.wav"}) {
        if (!QFileInfo::exists(folder + QLatin1String(name)))
            missing << folder + QLatin1String(name);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Program data is missing: %1. Install Tellwick again to restore it.")
        .arg(missing.join(QStringLiteral(", ")));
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
