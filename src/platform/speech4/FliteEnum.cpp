/*
 * Walks the Flite voices as engine modes through a position into FliteVoices(), and opens a chosen
 * voice as an engine on a destination. Select checks the output pointer, then the voice, then the
 * destination, and only then opens the engine.
 */
#include "platform/speech4/FliteEnum.h"

#include "platform/speech4/DeviceDestination.h"
#include "platform/speech4/FileDestination.h"
#include "platform/speech4/FliteEngine.h"
#include "platform/speech4/FliteVoices.h"

namespace tw::speech4 {

int FliteEnum::Next(ModeInfo* mode)
{
    if (!mode)
        return kErrInvalidArg;
    const std::vector<FliteVoice>& voices = FliteVoices();
    if (m_position >= voices.size())
        return kNoMore;
    *mode = voices[m_position++].mode;
    return kOk;
}

// The position is clamped at the end: with 3 voices at position 2, Skip(5) leaves it at 3 and
// returns kNoMore.
int FliteEnum::Skip(quint32 count)
{
    const size_t total = FliteVoices().size();
    const size_t wanted = m_position + count;
    m_position = std::min(wanted, total);
    return wanted <= total ? kOk : kNoMore;
}

int FliteEnum::Reset()
{
    m_position = 0;
    return kOk;
}

int FliteEnum::Clone(std::unique_ptr<ITTSEnum>* copy)
{
    if (!copy)
        return kErrInvalidArg;
    auto clone = std::make_unique<FliteEnum>();
    clone->m_position = m_position;
    *copy = std::move(clone);
    return kOk;
}

int FliteEnum::Select(const ModeId& mode, std::shared_ptr<IAudioDest> destination,
                      std::unique_ptr<ITTSCentral>* engine)
{
    if (!engine)
        return kErrInvalidArg;
    // Cleared first, so every failure leaves the caller without an engine.
    engine->reset();
    const FliteVoice* voice = FindFliteVoice(mode);
    if (!voice)
        return kErrUnknownMode;
    if (!destination)
        return kErrNoDestination;
    auto opened = std::make_unique<FliteEngine>(*voice, std::move(destination));
    // An engine whose destination fails to open is discarded; its error text is not collected.
    if (opened->open(nullptr) != kOk)
        return kErrAudio;
    *engine = std::move(opened);
    return kOk;
}

std::unique_ptr<ITTSEnum> CreateEnumerator()
{
    return std::make_unique<FliteEnum>();
}

std::shared_ptr<IAudioMultiMediaDevice> CreateDeviceDestination()
{
    return std::make_shared<DeviceDestination>();
}

std::shared_ptr<IAudioFile> CreateFileDestination()
{
    return std::make_shared<FileDestination>();
}

} // namespace tw::speech4
