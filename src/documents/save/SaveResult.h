#pragma once

#include <QString>

namespace tw {

// Outcome of writing a document to a file. On failure `message` is a
// sentence for the user naming the file and the reason.
struct SaveResult
{
    bool ok = false;
    QString message;

    static SaveResult success() { return {true, QString()}; }
    static SaveResult failure(QString why) { return {false, std::move(why)}; }
};

} // namespace tw
