/*
 * Builds the labels that name voices and matches against them. A label's suffix alone decides its
 * engine kind, and a saved choice is found again by comparing labels without regard to case.
 */
#include "speech/core/VoiceCatalogue.h"

namespace tw {

namespace {
const QString kSapi4Suffix = QStringLiteral("(SAPI4)");
} // namespace

QString Sapi5Label(const QString& description)
{
    return description + QStringLiteral(" (SAPI5)");
}

bool VoiceLabelLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Labels equal apart from case fall back to the case-sensitive order, so "ABC" sorts before
    // "abc" and the order stays total.
    return folded != 0 ? folded < 0 : a < b;
}

QString Sapi4Label(const QString& modeName, const QString& speakerName, bool anyWord)
{
    if (!anyWord)
        return modeName + QStringLiteral(" (Can only speak specific words!) (SAPI4)");
    // General-purpose modes are named "Adult <something>"; their speaker
    // name tells them apart better.
    if (modeName.startsWith(QLatin1String("Adult ")))
        return speakerName + QStringLiteral(" (SAPI4)");
    return modeName + QStringLiteral(" (SAPI4)");
}

bool IsSapi4Label(const QString& label)
{
    return label.endsWith(kSapi4Suffix);
}

int FindSavedVoice(const VoiceCatalogue& catalogue, const QString& saved)
{
    if (catalogue.isEmpty())
        return -1;
    if (saved.isEmpty())
        return 0;
    // Only the first case-insensitive match is returned.
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).label.compare(saved, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

} // namespace tw
