/*
 * Lists a folder's files and creates numbered subfolders, starting at 1, under one temporary root.
 */
#include "TestFolders.h"

namespace tw::test {

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString FreshFolders::next()
{
    const QString dir = m_root.filePath(QString::number(++m_count));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tw::test
