#pragma once

#include "platform/speech4/Speech4.h"

#include <vector>

struct cst_voice_struct;

namespace tw::speech4 {

// One Flite voice offered as an engine mode, with the prosody it offers.
// Pitch is the mean F0 in Hz; speed is words per minute, turned into
// Flite's duration stretch as naturalWordsPerMinute / speed.
struct FliteVoice
{
    ModeInfo mode;
    const char* fliteName = "";
    cst_voice_struct* voice = nullptr;
    // Limited-domain (unit selection) voice: speaks only the words of its
    // recordings, follows neither pitch nor speed.
    bool limitedDomain = false;
    // The voice draws its own F0 contour and ignores the target mean; a
    // pitch other than the default switches it to its model's plain F0.
    bool ownF0Contour = false;

    quint16 pitchMin = 0, pitchMax = 0, pitchDefault = 0;
    float f0StddevDefault = 0; // scaled with the pitch, so intonation keeps its shape
    quint32 speedMin = 0, speedMax = 0, speedDefault = 0;
    float naturalWordsPerMinute = 0; // at duration stretch 1.0
};

// Every Flite voice of this build, registered with Flite on first use
// (thread-safe), in listing order. At most kMaxModes.
const std::vector<FliteVoice>& FliteVoices();
const FliteVoice* FindFliteVoice(const ModeId& id);

inline constexpr int kMaxModes = 50;

} // namespace tw::speech4
