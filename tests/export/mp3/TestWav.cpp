/*
 * Helpers for MP3 encoder tests. writeWav builds a canonical PCM WAV of a 440 Hz sine in memory
 * and writes it in one go. probe, decodeErrors and decodedRms run ffprobe or ffmpeg through run
 * and read its output. lameTag and firstFrameHeader scan the MP3's first bytes directly. The tools
 * are started by name, so they must be found on the PATH. When a tool cannot run, the results come
 * back empty, zero or -1.
 */
#include "TestWav.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace testwav {

namespace {

// RIFF stores every number low byte first, hence the little-endian conversion.
void put16(QByteArray& b, quint16 v)
{
    char two[2];
    qToLittleEndian(v, two);
    b.append(two, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char four[4];
    qToLittleEndian(v, four);
    b.append(four, 4);
}

// value lies in -1..1. 8-bit samples are unsigned around 128, so 0.5 gives lround(191.5) = 192.
// 16-bit samples are signed, so 0.5 gives lround(16383.5) = 16384.
void putSample(QByteArray& b, int bits, double value)
{
    if (bits == 8)
        b.append(char(quint8(std::lround(128 + value * 127))));
    else
        put16(b, quint16(qint16(std::lround(value * 32767))));
}

// Blocks for up to 120 seconds and returns stdout. stderr is stored only when errors is given. A
// program that fails to start gives empty output.
QByteArray run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

} // namespace

tw::output::Mp3Settings mp3Settings(int frequency, int bitrate, bool stereo, bool vbr)
{
    tw::output::Mp3Settings settings;
    settings.frequency = frequency;
    settings.bitrate = bitrate;
    settings.stereo = stereo;
    settings.vbr = vbr;
    return settings;
}

// For the default tone (22050 Hz, 16 bits, mono, 1 s): blockAlign is 2, the byte rate 44100 and
// dataSize 44100. The RIFF size is then 36 + 44100 = 44136, since it counts everything after its
// own field.
bool writeWav(const QString& path, const Tone& tone)
{
    const qint64 frames = qint64(tone.rate * tone.seconds);
    const int blockAlign = tone.channels * tone.bits / 8;
    const quint32 dataSize = quint32(frames * blockAlign);
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + dataSize);
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, quint16(tone.channels));
    put32(b, quint32(tone.rate));
    put32(b, quint32(tone.rate * blockAlign));
    put16(b, quint16(blockAlign));
    put16(b, quint16(tone.bits));
    b.append("data");
    put32(b, dataSize);
    // Each frame holds one sample per channel. A stereo right channel is the left sample or its
    // negation.
    for (qint64 i = 0; i < frames; ++i) {
        const double v =
            tone.amplitude * std::sin(2 * std::numbers::pi * 440.0 * double(i) / tone.rate);
        putSample(b, tone.bits, v);
        if (tone.channels == 2)
            putSample(b, tone.bits, tone.rightInverted ? -v : v);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(b) == b.size();
}

// When ffprobe reports no stream, only its stderr is returned. sample_rate and bit_rate arrive as
// JSON strings and channels as a number, hence the different conversions. ok only says the first
// stream's codec is mp3.
Probe probe(const QString& path)
{
    QByteArray errors;
    const QByteArray json =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
             QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path},
            &errors);
    Probe result;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty()) {
        result.error = QString::fromLocal8Bit(errors);
        return result;
    }
    const QJsonObject stream = streams.first().toObject();
    result.ok = stream.value(QStringLiteral("codec_name")).toString() == QStringLiteral("mp3");
    result.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    result.channels = stream.value(QStringLiteral("channels")).toInt();
    result.bitRate = stream.value(QStringLiteral("bit_rate")).toString().toLongLong();
    result.duration = root.value(QStringLiteral("format"))
                          .toObject()
                          .value(QStringLiteral("duration"))
                          .toString()
                          .toDouble();
    result.error = QString::fromLocal8Bit(errors);
    return result;
}

QString decodeErrors(const QString& path)
{
    QByteArray errors;
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        &errors);
    return QString::fromLocal8Bit(errors);
}

// ffmpeg mixes the file down to one channel of signed 16-bit little-endian samples on stdout. The
// root mean square of those samples is returned, or -1 when nothing was decoded.
double decodedRms(const QString& path)
{
    const QByteArray pcm =
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
             QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"),
             QStringLiteral("s16le"), QStringLiteral("-")});
    const qsizetype count = pcm.size() / 2;
    if (count == 0)
        return -1;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        sum += s * s;
    }
    return std::sqrt(sum / double(count));
}

// Searches only the first 200 bytes and returns whichever of the two tag names appears first in
// the list.
QByteArray lameTag(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(200);
    for (const char* tag : {"Xing", "Info"}) {
        if (head.contains(tag))
            return QByteArray(tag);
    }
    return {};
}

// A frame starts with the MPEG sync: a 0xFF byte followed by one whose top three bits are set. The
// loop stops where four bytes no longer fit.
QByteArray firstFrameHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(4096);
    for (qsizetype i = 0; i + 4 <= head.size(); ++i) {
        if (quint8(head[i]) == 0xFF && (quint8(head[i + 1]) & 0xE0) == 0xE0)
            return head.mid(i, 4);
    }
    return {};
}

} // namespace testwav
