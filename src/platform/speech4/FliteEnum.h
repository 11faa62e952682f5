#pragma once

#include "platform/speech4/Speech4.h"

namespace tw::speech4 {

// Walks the Flite voices (FliteVoices()) as engine modes.
class FliteEnum final : public ITTSEnum
{
public:
    int Next(ModeInfo* mode) override;
    int Skip(quint32 count) override;
    int Reset() override;
    int Clone(std::unique_ptr<ITTSEnum>* copy) override;
    int Select(const ModeId& mode, std::shared_ptr<IAudioDest> destination,
               std::unique_ptr<ITTSCentral>* engine) override;

private:
    size_t m_position = 0;
};

} // namespace tw::speech4
