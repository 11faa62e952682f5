#pragma once

#include <QString>

namespace tw {

// What a converter gives back: the text, or why there is none. `message`
// names the file and the cause and is meant for the user as it stands.
struct ConversionResult
{
    bool ok = false;
    QString text;
    QString message;

    static ConversionResult success(QString text) { return {true, std::move(text), {}}; }
    static ConversionResult failure(QString message) { return {false, {}, std::move(message)}; }
};

} // namespace tw
