#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace tw::bench {

// The two MP3 settings the export benchmarks compare with their peers.
struct Mp3Setting
{
    const char* name;
    int frequency;
    int bitrate;
    bool stereo;
};

inline constexpr Mp3Setting kMp3Settings[] = {
    {"16 kHz mono 32 kbit/s", 16000, 32, false},
    {"44.1 kHz stereo 128 kbit/s", 44100, 128, true},
};

struct ChildRun
{
    bool ok = false;      // exited with status 0
    double seconds = 0;   // wall time
    long peakKb = 0;      // the child's peak resident memory
};

// Runs argv as a child with its output discarded, in `env` (empty: this
// process's environment), and measures it.
ChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// About `kilobytes` KB of English prose with numbers, abbreviations and
// punctuation, the same every time.
QByteArray SpeechText(int kilobytes);

std::string Local(const QString& text);

// The environment of a child that must see a private home: no stored
// settings of the user's are read, and SDL never looks for a sound device.
std::vector<std::string> ChildEnvironment(const QString& home);

} // namespace tw::bench
