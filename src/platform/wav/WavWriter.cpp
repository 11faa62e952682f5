/*
 * Streams 16-bit voice samples into a WAV file through libsndfile. write downmixes stereo before
 * resampling and upmixes mono after it, so the resampler always runs on the smaller channel count;
 * writeConverted enforces the size limit and counts frames. open resets the state, keeping only
 * the limit, and finish flushes, pads, closes and checks the file size. Once a failure is
 * recorded, write returns it and finish skips flushing.
 */
#include "platform/wav/WavWriter.h"

#include "platform/wav/Resampler.h"
#include "platform/wav/WavHeader.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace tw {

struct WavWriter::Impl
{
    SNDFILE* file = nullptr;
    QString path;
    PcmFormat input;
    PcmFormat output;
    Resampler resampler;
    // Frames of the output format written so far; dataBytes is derived from it.
    qint64 frames = 0;
    qint64 maxDataBytes = kMaxWavDataBytes;
    int failure = kWavOk;
    QString errorText;
    // Scratch buffers kept between calls so each write reuses their storage.
    std::vector<qint16> mixed;
    std::vector<qint16> converted;
    std::vector<qint16> widened;

    // Records the code and text and returns the code, so callers can write return fail(...).
    int fail(int code, const QString& text)
    {
        failure = code;
        errorText = text;
        return code;
    }
    int writeConverted(std::vector<qint16>& samples);
    int closeFile();
};

namespace {

// Averages stereo frames into mono.
void downmix(const qint16* in, qint64 frames, std::vector<qint16>& out)
{
    out.resize(size_t(frames));
    for (qint64 i = 0; i < frames; ++i)
        out[size_t(i)] = qint16((int(in[2 * i]) + int(in[2 * i + 1])) / 2);
}

// Copies each mono sample to both channels.
void upmix(const std::vector<qint16>& in, std::vector<qint16>& out)
{
    out.resize(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i)
        out[2 * i] = out[2 * i + 1] = in[i];
}

} // namespace

int WavWriter::Impl::writeConverted(std::vector<qint16>& samples)
{
    // The sample count divided by the file's channels gives frames.
    const sf_count_t count = sf_count_t(samples.size() / size_t(output.channels));
    if (count == 0)
        return kWavOk;
    // Refused before a byte is written past the limit: the file keeps a
    // true header for the audio it holds.
    if ((frames + count) * output.bytesPerFrame() > maxDataBytes)
        return fail(kWavErrTooLarge,
                    QStringLiteral("Cannot write \"%1\": the sound would pass 4 GB, the most a WAV "
                                   "file can hold; choose MP3 or a lower WAV quality, or convert "
                                   "the text in parts")
                        .arg(path));
    // libsndfile converts to unsigned 8-bit when the file is PCM_U8; a short count is a write
    // failure, and frames is not advanced.
    const sf_count_t done = sf_writef_short(file, samples.data(), count);
    if (done != count)
        return fail(kWavErrWrite, QStringLiteral("Cannot write to \"%1\": %2")
                                      .arg(path, QString::fromUtf8(sf_strerror(file))));
    frames += done;
    return kWavOk;
}

int WavWriter::Impl::closeFile()
{
    int result = kWavOk;
    // Writes the final sizes into the header now, so an error surfaces through sf_error before the
    // close.
    sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (sf_error(file) != SF_ERR_NO_ERROR)
        result = fail(kWavErrWrite, QStringLiteral("Cannot complete \"%1\": %2")
                                        .arg(path, QString::fromUtf8(sf_strerror(file))));
    // A close failure is reported only when nothing failed before it, keeping the earlier text.
    if (sf_close(file) != 0 && result == kWavOk)
        result = fail(kWavErrWrite, QStringLiteral("Cannot close \"%1\"").arg(path));
    // Cleared even on failure, so isOpen turns false and the destructor does not finish twice.
    file = nullptr;
    return result;
}

WavWriter::WavWriter()
    : d(std::make_unique<Impl>())
{
}

WavWriter::~WavWriter()
{
    if (d->file)
        finish();
}

int WavWriter::open(const QString& path, const PcmFormat& file, const PcmFormat& input)
{
    // A file still open is completed first, and its result is discarded.
    if (d->file)
        finish();
    // Everything is reset except a limit set through setMaxDataBytes, which stays in force across
    // opens.
    const qint64 limit = d->maxDataBytes;
    *d = Impl{};
    d->maxDataBytes = limit;
    d->path = path;
    if (!file.isValid() || !input.isValid() || input.bitsPerSample != 16)
        return d->fail(kWavErrFormat, QStringLiteral("Unsupported WAV format"));
    d->input = input;
    d->output = file;
    QString error;
    // Example: stereo input to a mono file resamples one downmixed channel; mono input to a stereo
    // file resamples one channel and then upmixes.
    const int resampledChannels = std::min(input.channels, file.channels);
    if (!d->resampler.start(input.sampleRate, file.sampleRate, resampledChannels, &error))
        return d->fail(kWavErrResample, error);

    SF_INFO info{};
    info.samplerate = file.sampleRate;
    info.channels = file.channels;
    info.format = SF_FORMAT_WAV | (file.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    // encodeName converts the path to the local file system's encoding.
    d->file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!d->file)
        return d->fail(kWavErrCreate, QStringLiteral("Cannot create \"%1\": %2")
                                          .arg(path, QString::fromUtf8(sf_strerror(nullptr))));
    return kWavOk;
}

int WavWriter::write(const qint16* samples, qint64 frames)
{
    if (d->failure < 0)
        return d->failure;
    if (!d->file)
        return kWavErrNotOpen;
    if (frames <= 0)
        return kWavOk;
    const qint16* source = samples;
    if (d->input.channels == 2 && d->output.channels == 1) {
        downmix(samples, frames, d->mixed);
        source = d->mixed.data();
    }
    // process appends, so the buffer is emptied first.
    d->converted.clear();
    QString error;
    if (!d->resampler.process(source, frames, d->converted, &error))
        return d->fail(kWavErrResample, error);
    if (d->input.channels == 1 && d->output.channels == 2) {
        upmix(d->converted, d->widened);
        return d->writeConverted(d->widened);
    }
    return d->writeConverted(d->converted);
}

int WavWriter::finish()
{
    if (!d->file)
        return d->failure < 0 ? d->failure : kWavErrNotOpen;
    // After a failure no more audio is written, but the file is still closed.
    if (d->failure == kWavOk) {
        d->converted.clear();
        QString error;
        if (!d->resampler.flush(d->converted, &error)) {
            d->fail(kWavErrResample, error);
        } else {
            // An odd 8-bit mono frame count: one more silent sample instead of
            // the pad byte the file library would put after the data.
            if (d->output.bitsPerSample == 8 && d->output.channels == 1
                && (d->frames + qint64(d->converted.size())) % 2 != 0)
                d->converted.push_back(0);
            if (d->output.channels == 2 && d->input.channels == 1) {
                upmix(d->converted, d->widened);
                // Any failure here is stored in d->failure and returned after the close.
                d->writeConverted(d->widened);
            } else {
                d->writeConverted(d->converted);
            }
        }
    }
    // Runs even after a failure, so the file handle is always released.
    const int closed = d->closeFile();
    if (d->failure < 0)
        return d->failure;
    // Example: 8002 frames of 8-bit mono must give a file of 44 + 8002 = 8046 bytes; any other
    // size means the header and data disagree.
    const qint64 expected = kCanonicalWavHeaderSize + dataBytes();
    if (QFileInfo(d->path).size() != expected)
        return d->fail(kWavErrWrite, QStringLiteral("\"%1\" was not written completely").arg(d->path));
    return closed;
}

void WavWriter::setMaxDataBytes(qint64 bytes)
{
    // The limit can be lowered but never raised above the WAV maximum.
    d->maxDataBytes = std::min(bytes, kMaxWavDataBytes);
}

bool WavWriter::isOpen() const
{
    return d->file != nullptr;
}

QString WavWriter::errorText() const
{
    return d->errorText;
}

QString WavWriter::path() const
{
    return d->path;
}

PcmFormat WavWriter::fileFormat() const
{
    return d->output;
}

qint64 WavWriter::framesWritten() const
{
    return d->frames;
}

qint64 WavWriter::dataBytes() const
{
    // Example: 1000 frames of 16-bit stereo are 4000 bytes.
    return d->frames * d->output.bytesPerFrame();
}

} // namespace tw
