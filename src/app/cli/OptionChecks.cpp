/*
 * Validates command-line options before work starts. Rate and volume are checked against the
 * selected voice's slider ranges, and the output path against the input by device and inode.
 */
#include "app/cli/OptionChecks.h"

#include "app/cli/SpeechOptions.h"
#include "speech/engine/CSpeechEngine.h"

#include <QFile>

#include <sys/stat.h>

namespace tw::cli {

namespace {

bool inRange(const QString& name, const std::optional<int>& value, const SliderState& range,
             QString* error)
{
    // An option that was not given always passes; bounds are inclusive, so with a 0..100 range
    // both 0 and 100 are accepted.
    if (!value || (*value >= range.minimum && *value <= range.maximum))
        return true;
    *error = QStringLiteral("%1 does not accept '%2' (this voice takes %3..%4)")
                 .arg(name)
                 .arg(*value)
                 .arg(range.minimum)
                 .arg(range.maximum);
    return false;
}

// The same file: same device and inode, whatever the names.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first = {}, second = {};
    // A path that cannot be stat'ed, such as an output not yet created, counts as a different
    // file.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

bool CheckOutputIsNotInput(const QString& input, const QString& output, QString* error)
{
    // Standard input is never treated as the same file as the output.
    if (input == QLatin1String("-") || !sameFile(input, output))
        return true;
    *error = QStringLiteral("Cannot write \"%1\": it is the input file \"%2\".").arg(output, input);
    return false;
}

bool CheckProsodyOptions(const SpeechOptions& options, const ProsodyState& ranges, QString* error)
{
    return inRange(QStringLiteral("--rate"), options.rate, ranges.speed, error) &&
           inRange(QStringLiteral("--volume"), options.volume, ranges.volume, error);
}

} // namespace tw::cli
