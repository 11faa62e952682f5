#include "app/cli/InputText.h"

#include "platform/converters/FileReading.h"

namespace tw::cli {

bool ReadInputText(const QString& path, QString* text, QString* error)
{
    const FileBytes input = path == QLatin1String("-") ? ReadStandardInputBytes() : ReadFileBytes(path);
    if (!input.ok) {
        *error = input.message;
        return false;
    }
    *text = QString::fromUtf8(input.bytes);
    return true;
}

} // namespace tw::cli
