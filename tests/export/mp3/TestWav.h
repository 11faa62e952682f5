#pragma once

#include "export/settings/OutputSettings.h"

#include <QByteArray>
#include <QString>

// Test inputs and checks for the MP3 encoder: canonical WAV files with tones,
// and what ffprobe / ffmpeg make of the result.
namespace testwav {

struct Tone
{
    int rate = 22050;
    int bits = 16;
    int channels = 1;
    double seconds = 1.0;
    double amplitude = 0.5;     // of full scale
    bool rightInverted = false; // stereo: right = -left (cancels when averaged)
};

// MP3 settings with the flags at their defaults.
tw::output::Mp3Settings mp3Settings(int frequency, int bitrate, bool stereo, bool vbr = false);

// Writes the 44-byte canonical header and a 440 Hz tone.
bool writeWav(const QString& path, const Tone& tone);

struct Probe
{
    bool ok = false;
    QString error;
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    double duration = 0;
};

Probe probe(const QString& path);

// ffmpeg's complaints while decoding the whole file (empty when clean).
QString decodeErrors(const QString& path);

// Root mean square of the decoded audio (mono mix), 0..32768.
double decodedRms(const QString& path);

// The tag LAME puts into the first frame: "Xing" (VBR), "Info" (CBR) or empty.
QByteArray lameTag(const QString& path);

// The four header bytes of the first MPEG frame, empty when none found.
QByteArray firstFrameHeader(const QString& path);

} // namespace testwav
