#pragma once

#include <QString>

// An output file written under a temporary name in its target's folder and
// renamed into place only when complete, so that the file the user had
// stays untouched until then, and an interrupted or failed write leaves
// nothing behind (the temporary name is registered for removal on
// termination signals, see TempFileRegistry.h).
//
//     tw::TemporaryOutput out(target);
//     if (!out.create(&error)) ...
//     write to out.path() ...
//     if (!out.commit(&error)) ...   // else the destructor removes it
namespace tw {

class TemporaryOutput
{
public:
    explicit TemporaryOutput(QString target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Creates the empty temporary file ("." + name + ".XXXXXX" beside the
    // target). False with the system's reason.
    bool create(QString* error);
    QString path() const { return m_path; }
    QString target() const { return m_target; }

    // Renames the temporary file onto the target.
    bool commit(QString* error);
    // Renames it onto `other` instead (a file kept under another name).
    bool commitAs(const QString& other, QString* error);
    // Removes the temporary file now.
    void discard();

private:
    QString m_target;
    QString m_path;
    int m_handle = -1;
};

} // namespace tw
