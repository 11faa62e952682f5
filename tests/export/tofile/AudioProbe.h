/*
 * Reads back what a rendered audio file holds so that tests can check it. readWavHeader parses the
 * first 44 bytes as a canonical PCM WAV header and checks its sizes against the file's real
 * length. probe runs ffprobe on the first audio stream and collects its key=value lines into
 * fields. lameTag searches the start of an MP3 for an Xing or Info tag. Each helper returns a
 * default or empty result when the file or the tool cannot be read, so callers test a flag or a
 * value rather than catch errors.
 */
#pragma once

// What a rendered file holds: its WAV header read byte by byte, and what
// ffprobe makes of it.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>

namespace audioprobe {

// All fields stay zero or false when the file cannot be opened or is shorter than 44 bytes.
struct WavHeader
{
    bool canonical = false; // RIFF/WAVE, 16-byte PCM fmt, data at 36, sizes agree
    int rate = 0;
    int bits = 0;
    int channels = 0;
    qint64 dataBytes = 0;
};

inline WavHeader readWavHeader(const QString& path)
{
    WavHeader h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    // 44 bytes is the whole canonical header: 12 for RIFF/WAVE, 24 for a 16-byte fmt chunk and 8
    // for the data chunk's header.
    const QByteArray b = file.read(44);
    if (b.size() < 44)
        return h;
    const char* p = b.constData();
    const auto u16 = [p](int at) { return qFromLittleEndian<quint16>(p + at); };
    const auto u32 = [p](int at) { return qint64(qFromLittleEndian<quint32>(p + at)); };
    // Fixed offsets in that header: channels at 22, rate at 24, byte rate at 28, block align at
    // 32, bits at 34 and data size at 40.
    h.channels = u16(22);
    h.rate = int(u32(24));
    h.bits = u16(34);
    h.dataBytes = u32(40);
    // Bytes per sample frame, e.g. 2 channels of 16 bits give 4, and 22050 Hz mono 16-bit gives 2
    // with a byte rate of 44100.
    const int frameBytes = h.channels * h.bits / 8;
    // The RIFF size must equal the file length minus 8 and the data size the length minus 44, so
    // nothing may follow the samples; the format tag must be 1 (PCM) and both derived rates must
    // agree with the fields.
    h.canonical = b.left(4) == "RIFF" && b.mid(8, 8) == "WAVEfmt " && u32(16) == 16 &&
                  u16(20) == 1 && b.mid(36, 4) == "data" && u32(4) == file.size() - 8 &&
                  h.dataBytes == file.size() - 44 && u16(32) == frameBytes &&
                  u32(28) == qint64(h.rate) * frameBytes;
    return h;
}

struct Probe
{
    bool ok = false;
    QString codec;
    int rate = 0;
    int channels = 0;
    int bits = 0;
    qint64 bitRate = 0;
    double duration = 0;
};

// ffprobe's view of the first audio stream.
inline Probe probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,sample_rate,channels,bits_per_sample,bit_rate:"
                                  "format=duration"),
                   QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    Probe p;
    // Waits up to 60 s; a timeout or a non-zero exit returns the default Probe with ok false.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return p;
    for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Splits at the first '=' only, so the value keeps anything after it; a line without '='
        // matches no key.
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("codec_name"))
            p.codec = value;
        else if (key == QLatin1String("sample_rate"))
            p.rate = value.toInt();
        else if (key == QLatin1String("channels"))
            p.channels = value.toInt();
        else if (key == QLatin1String("bits_per_sample"))
            p.bits = value.toInt();
        else if (key == QLatin1String("bit_rate"))
            p.bitRate = value.toLongLong();
        else if (key == QLatin1String("duration"))
            p.duration = value.toDouble();
    }
    // Success rests on the codec alone; other fields may still be zero if ffprobe omitted them.
    p.ok = !p.codec.isEmpty();
    return p;
}

// The LAME tag in the first frame: "Xing" for a variable bit rate, "Info"
// for a constant one.
inline QByteArray lameTag(const QString& mp3)
{
    QFile file(mp3);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are searched, and "Xing" is checked before "Info".
    const QByteArray head = file.read(4096);
    if (head.contains("Xing"))
        return QByteArrayLiteral("Xing");
    if (head.contains("Info"))
        return QByteArrayLiteral("Info");
    return {};
}

} // namespace audioprobe
