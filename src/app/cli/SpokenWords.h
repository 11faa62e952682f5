#pragma once

#include <QObject>
#include <QString>

namespace tw {
class CSpeechEngine;
}

namespace tw::cli {

// Counts the words a voice reports while it speaks. A Flite voice given a
// text with nothing it can say (only punctuation, or words a limited-domain
// voice does not know) reports none and writes a WAV of its header alone;
// that is a failure to say, not a result.
class SpokenWords : public QObject
{
public:
    explicit SpokenWords(CSpeechEngine& engine);
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// "Nothing in "<input>" could be spoken by this voice; "<output>" is not written."
QString NothingSpokenMessage(const QString& input, const QString& output);

} // namespace tw::cli
