#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tw::test {

// The names of the files in `dir` (hidden ones too: a conversion's
// intermediate files must not stay behind unseen).
QStringList filesIn(const QString& dir);

// Numbered empty folders inside one temporary folder, so each case writes
// where nothing else did.
class FreshFolders
{
public:
    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }
    QString next();

private:
    QTemporaryDir m_root;
    int m_count = 0;
};

} // namespace tw::test
