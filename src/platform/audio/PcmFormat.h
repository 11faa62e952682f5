#pragma once

namespace tw {

// Linear PCM as the speech kinds produce it: 8-bit samples are unsigned
// (silence 0x80), 16-bit samples are signed little-endian; stereo frames are
// interleaved left, right.
struct PcmFormat
{
    int sampleRate = 22050;
    int channels = 1;
    int bitsPerSample = 16;

    int bytesPerSample() const { return bitsPerSample / 8; }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
    bool isValid() const
    {
        return sampleRate >= 4000 && sampleRate <= 192000 && (channels == 1 || channels == 2)
               && (bitsPerSample == 8 || bitsPerSample == 16);
    }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

} // namespace tw
