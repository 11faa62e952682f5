#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder holding one existing file, which can be made unwritable for the
// test process. Root ignores permission bits, so as root the file-system
// user is switched to "nobody" while the folder is locked (the switch drops
// the permission overrides; switching back restores them).
class UnwritableFolder
{
public:
    static constexpr char kOldContent[] = "old content, kept\n";

    UnwritableFolder()
    {
        ::chmod(QFile::encodeName(m_root.path()).constData(), 0755);
        QDir(m_root.path()).mkdir(QStringLiteral("locked"));
        QFile old(oldFile());
        if (old.open(QIODevice::WriteOnly))
            old.write(kOldContent);
    }
    ~UnwritableFolder() { unlock(); }

    QString path() const { return m_root.filePath(QStringLiteral("locked")); }
    QString oldFile() const { return path() + QStringLiteral("/old.txt"); }

    void lock()
    {
        ::chmod(QFile::encodeName(path()).constData(), 0555);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            m_switched = true;
        }
    }
    void unlock()
    {
        if (m_switched) {
            ::setfsuid(0);
            m_switched = false;
        }
        ::chmod(QFile::encodeName(path()).constData(), 0755);
    }

    QByteArray oldFileBytes() const
    {
        QFile file(oldFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList entries() const
    {
        return QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private:
    static constexpr uid_t kNobody = 65534;
    QTemporaryDir m_root;
    bool m_switched = false;
};
