#pragma once

#include "platform/speech4/ControlTags.h"
#include "platform/speech4/FliteVoices.h"

#include <QString>
#include <vector>

namespace tw::speech4 {

// Every engine speaks 22 050 Hz mono 16-bit, the format of the other speech
// kind and the WAV writer's voice format: the voices' 8 and 16 kHz output is
// resampled, so one sound device format serves every voice of both kinds.
inline constexpr int kEngineSampleRate = 22050;

struct Prosody
{
    quint16 pitch = 0;  // Hz
    quint32 speed = 0;  // words per minute
    quint32 volume = 0; // left low half, right high half
};

struct WordMark
{
    qsizetype frame = 0;  // within the block
    qsizetype offset = 0; // UTF-16 offset of the word in the text
};

// Where the synthesis of one text goes, utterance by utterance. Calls come
// on the synthesising thread.
class SynthesisOutput
{
public:
    virtual ~SynthesisOutput() = default;
    // Prosody for the next utterance.
    virtual Prosody prosody() = 0;
    // One utterance's audio and the words in it; false stops the text.
    virtual bool audio(const std::vector<qint16>& samples, const std::vector<WordMark>& words) = 0;
    // A control tag reached in the text; false stops the text.
    virtual bool tag(const ControlTag& tag) = 0;
    virtual bool cancelled() = 0;
};

// Speaks `text` with `voice`: tokenised with Flite's own token stream and
// utterance breaks, synthesised one utterance at a time (so the first sound
// comes at once whatever the text's size), tags applied between utterances.
// Returns false when the output stopped it.
bool SynthesizeText(const FliteVoice& voice, const QString& text, bool tagged,
                    SynthesisOutput& output);

// Scales 16-bit samples by the mean of the two volume halves.
void ApplyVolume(std::vector<qint16>& samples, quint32 volume);

} // namespace tw::speech4
