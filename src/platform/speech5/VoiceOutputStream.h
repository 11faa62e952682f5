#pragma once

#include "platform/audio/PcmFormat.h"
#include "platform/wav/WavWriter.h"

#include <QString>

#include <mutex>

namespace tw {

// Where a voice's audio goes. The voice's default stream is the audio
// device; a WavFileStream made its output (EspeakVoice::setOutput) receives
// the audio instead, synthesised as fast as possible.
class VoiceOutputStream
{
public:
    virtual ~VoiceOutputStream() = default;
    virtual PcmFormat format() const = 0;
};

// The default output: the sound device, in the voice's own format.
class AudioDeviceStream final : public VoiceOutputStream
{
public:
    PcmFormat format() const override { return WavWriter::voiceFormat(); }
};

// A WAV file in one of the 36 stream formats. The file is complete once the
// stream is closed, which the last release of the stream also does.
//
//     auto file = std::make_shared<tw::WavFileStream>();
//     if (file->bindToFile(path, tw::WavFormatAt(index)) < 0) ... file->errorText()
//     voice.setOutput(file); voice.speak(text, ...); voice.waitUntilDone();
//     voice.setOutput(nullptr);
//     if (file->close() < 0) ... file->errorText()   // full disk and the like
class WavFileStream final : public VoiceOutputStream
{
public:
    ~WavFileStream() override;

    // Creates (or replaces) the file. kVoiceErrStream when it cannot.
    int bindToFile(const QString& path, const PcmFormat& format);
    // Completes the file; the first failure while writing or completing it
    // is returned here (and again on later calls).
    int close();
    bool isBound() const;
    PcmFormat format() const override;
    QString path() const;
    QString errorText() const;

    // Called by the voice's synthesis thread. False once writing failed.
    bool write(const qint16* samples, qint64 frames);

private:
    mutable std::mutex m_mutex;
    WavWriter m_writer;
    PcmFormat m_format{0, 0, 0};
    bool m_bound = false;
    int m_result = 0;
};

} // namespace tw
