/*
 * Counts word events from a speech engine in the object's counter, and formats the message shown
 * when nothing was spoken, naming standard input for "-".
 */
#include "app/cli/SpokenWords.h"

#include "speech/engine/CSpeechEngine.h"

#include <QDir>

namespace tw::cli {

SpokenWords::SpokenWords(CSpeechEngine& engine)
{
    connect(&engine, &SpeechEvents::wordReached, this, [this] { ++m_count; });
}

QString NothingSpokenMessage(const QString& input, const QString& output)
{
    return QStringLiteral("Nothing in \"%1\" could be spoken by this voice; \"%2\" is not written.\n")
        .arg(input == QLatin1String("-") ? QStringLiteral("standard input") : QDir::toNativeSeparators(input),
             QDir::toNativeSeparators(output));
}

} // namespace tw::cli
