/*
 * Turns a finished WAV into Ogg Vorbis, Opus or FLAC through libsndfile. EncodeWithSndfile opens
 * the WAV, picks the output rate and format, and checks that libsndfile can write that
 * combination. It then creates the output, applies quality and tags, and hands both handles to a
 * Transcoder that copies 16-bit frames in fixed chunks, resampling when the rates differ. The
 * output is closed explicitly at the end, so a failing close can still turn a success into
 * WriteFailed.
 */
#include "export/encoders/SndfileEncoder.h"

#include "export/settings/OutputRules.h"
#include "platform/wav/Resampler.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tw::encoders {

namespace {

// Frames per read; the input buffer holds this many frames times the channel count, e.g. 8192
// shorts for stereo.
constexpr sf_count_t kChunkFrames = 4096;

// Lets unique_ptr close a libsndfile handle with sf_close whenever the handle leaves scope,
// including on every early return below.
struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfilePtr openSndfile(const QString& path, int mode, SF_INFO* info)
{
    // The path goes through QFile::encodeName so libsndfile gets the file name in the local 8-bit
    // encoding.
    return SndfilePtr(sf_open(QFile::encodeName(path).constData(), mode, info));
}

int majorFormatOf(output::OutputFormat format)
{
    // Any format other than Vorbis or Opus, Flac included, is written as 16-bit FLAC.
    switch (format) {
    case output::OutputFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case output::OutputFormat::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    default:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    }
}

// Builds a failed result; outputRate stays 0, so only results that reach the end of
// EncodeWithSndfile carry a rate.
EncodeResult fail(EncodeStatus status, QString message, QString detail)
{
    EncodeResult result;
    result.status = status;
    result.message = std::move(message);
    result.detail = std::move(detail);
    return result;
}

QString sndfileError(SNDFILE* file)
{
    return QString::fromLocal8Bit(sf_strerror(file));
}

// The quality setting as libsndfile takes it: a share of 0..1. Vorbis and
// Opus take a VBR quality (for Opus the library maps it to a bit rate);
// FLAC takes a compression level.
bool applyQuality(SNDFILE* file, output::OutputFormat format, int quality)
{
    // top is at least 1 so a format without a quality range cannot divide by zero. Quality 6 of 10
    // gives a share of 0.6, FLAC level 5 of 8 gives 0.625, and values outside 0..top are clamped
    // first.
    const int top = std::max(1, output::maxQualityFor(format));
    double share = std::clamp(quality, 0, top) / double(top);
    if (format == output::OutputFormat::Flac)
        return sf_command(file, SFC_SET_COMPRESSION_LEVEL, &share, sizeof share) == SF_TRUE;
    return sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &share, sizeof share) == SF_TRUE;
}

void applyTags(SNDFILE* file, const EncodeJob& job)
{
    // Empty texts are skipped, so only tags that have a value are written.
    if (!job.title.isEmpty())
        sf_set_string(file, SF_STR_TITLE, job.title.toUtf8().constData());
    if (!job.artist.isEmpty())
        sf_set_string(file, SF_STR_ARTIST, job.artist.toUtf8().constData());
}

// Copies the audio chunk by chunk, through the resampler when the rates
// differ, reporting progress and honouring Stop.
class Transcoder
{
public:
    // Holds references to inInfo and job, so it must not outlive the caller's SF_INFO and
    // EncodeJob.
    Transcoder(SNDFILE* in, const SF_INFO& inInfo, SNDFILE* out, const EncodeJob& job)
        : m_in(in), m_inInfo(inInfo), m_out(out), m_job(job)
    {
    }

    EncodeResult run(int outputRate)
    {
        QString error;
        // The resampler is started only when the rates differ; with equal rates, write relies on
        // isPassThrough to send the input straight to the output.
        if (outputRate != m_inInfo.samplerate &&
            !m_resampler.start(m_inInfo.samplerate, outputRate, m_inInfo.channels, &error))
            return fail(EncodeStatus::CreateFailed, failedMessage(), error);
        std::vector<qint16> input(size_t(kChunkFrames * m_inInfo.channels));
        sf_count_t done = 0;
        int percent = -1;
        for (;;) {
            // Stop is checked before each read, so no chunk is written once Stop is seen; this
            // path returns without flushing the resampler.
            if (m_job.progress && m_job.progress->stopRequested())
                return finish(EncodeStatus::Stopped);
            const sf_count_t got = sf_readf_short(m_in, input.data(), kChunkFrames);
            // Zero or a negative count ends the loop; libsndfile returns 0 at the end of the
            // input.
            if (got <= 0)
                break;
            if (!write(input.data(), got, &error))
                return fail(EncodeStatus::WriteFailed, failedMessage(), error);
            done += got;
            // Percent of the WAV's frames read so far: 8192 of 16384 frames gives 50. An input
            // that reports no frames counts as 100 at once, and the sink is called only when the
            // integer value changes.
            const int now = m_inInfo.frames > 0 ? int(done * 100 / m_inInfo.frames) : 100;
            if (m_job.progress && now != percent)
                m_job.progress->progressChanged(percent = now);
        }
        // A resampler holds frames back between chunks; flush returns them so the end of the audio
        // is written too.
        if (!m_resampler.isPassThrough()) {
            std::vector<qint16> tail;
            if (!m_resampler.flush(tail, &error) || !writeFrames(tail.data(), frames(tail), &error))
                return fail(EncodeStatus::WriteFailed, failedMessage(), error);
        }
        return finish(EncodeStatus::Encoded);
    }

private:
    QString failedMessage() const
    {
        return QStringLiteral("The %1 file could not be written.")
            .arg(output::outputFormatNames().value(int(m_job.format)));
    }

    sf_count_t frames(const std::vector<qint16>& samples) const
    {
        // Interleaved samples divided by channels: 4096 stereo samples are 2048 frames.
        return sf_count_t(samples.size()) / m_inInfo.channels;
    }

    bool write(const qint16* samples, sf_count_t count, QString* error)
    {
        if (m_resampler.isPassThrough())
            return writeFrames(samples, count, error);
        // m_converted is reused from chunk to chunk; clearing it keeps only this chunk's output
        // for the write.
        m_converted.clear();
        return m_resampler.process(samples, count, m_converted, error) &&
               writeFrames(m_converted.data(), frames(m_converted), error);
    }

    bool writeFrames(const qint16* samples, sf_count_t count, QString* error)
    {
        // A count of zero writes nothing and succeeds, which covers an empty resampler output or
        // tail.
        if (count > 0 && sf_writef_short(m_out, samples, count) != count) {
            *error = sndfileError(m_out);
            return false;
        }
        return true;
    }

    EncodeResult finish(EncodeStatus status)
    {
        EncodeResult result;
        result.status = status;
        return result;
    }

    SNDFILE* m_in;
    const SF_INFO& m_inInfo;
    SNDFILE* m_out;
    const EncodeJob& m_job;
    Resampler m_resampler;
    std::vector<qint16> m_converted;
};

} // namespace

int OutputRateFor(output::OutputFormat format, int wavRate)
{
    // Example: 44 100 Hz becomes 48 000, and 96 000 Hz, above every Opus rate, falls back to 48
    // 000.
    if (format != output::OutputFormat::Opus)
        return wavRate;
    static constexpr std::array<int, 5> kOpusRates{8000, 12000, 16000, 24000, 48000};
    for (int rate : kOpusRates) {
        if (rate >= wavRate)
            return rate;
    }
    return kOpusRates.back();
}

qint64 AudioDurationMs(const QString& path)
{
    SF_INFO info{};
    const SndfilePtr file = openSndfile(path, SFM_READ, &info);
    // A failed open, a rate of zero or below, or a negative frame count gives -1; the rate check
    // also keeps the division from dividing by zero. 44 100 frames at 22 050 Hz give 2000 ms.
    if (!file || info.samplerate <= 0 || info.frames < 0)
        return -1;
    return qint64(info.frames) * 1000 / info.samplerate;
}

QString EncodingStatusText(output::OutputFormat format)
{
    // mid(1) drops the extension's leading character, so ".ogg" becomes "ogg".
    const QString extension = output::extensionFor(int(format)).mid(1);
    return QStringLiteral("Converting to %1 file...").arg(extension);
}

EncodeResult EncodeWithSndfile(const EncodeJob& job)
{
    const QString name = output::outputFormatNames().value(int(job.format));
    SF_INFO inInfo{};
    SndfilePtr in = openSndfile(job.wavPath, SFM_READ, &inInfo);
    // With a null handle, sf_strerror reports why the last open failed.
    if (!in)
        return fail(EncodeStatus::WavUnreadable,
                    QStringLiteral("The WAV file could not be read for the %1 encoder.").arg(name),
                    sndfileError(nullptr));

    SF_INFO outInfo{};
    outInfo.samplerate = OutputRateFor(job.format, inInfo.samplerate);
    outInfo.channels = inInfo.channels;
    outInfo.format = majorFormatOf(job.format);
    // Checked before the output is opened, so a codec this libsndfile lacks is reported without
    // creating or replacing the output file.
    if (!sf_format_check(&outInfo))
        return fail(EncodeStatus::CreateFailed,
                    QStringLiteral("This libsndfile cannot write %1 files.").arg(name), {});
    SndfilePtr out = openSndfile(job.outputPath, SFM_WRITE, &outInfo);
    if (!out)
        return fail(EncodeStatus::CreateFailed,
                    QStringLiteral("The %1 file could not be created.").arg(name),
                    sndfileError(nullptr));
    // Runs on the freshly opened output, ahead of the first audio write.
    applyQuality(out.get(), job.format, job.quality);
    // Comments go into the stream's header: before any audio.
    applyTags(out.get(), job);

    Transcoder transcoder(in.get(), inInfo, out.get(), job);
    // The transcoder writes at outInfo.samplerate, which equals the WAV's rate for every format
    // but Opus.
    EncodeResult result = transcoder.run(outInfo.samplerate);
    result.outputRate = outInfo.samplerate;
    // The output is released and closed here rather than by its deleter, so the close result is
    // seen. A close failure only overrides a success, never an earlier failure. The input closes
    // when `in` leaves scope.
    if (sf_close(out.release()) != 0 && result.succeeded())
        return fail(EncodeStatus::WriteFailed,
                    QStringLiteral("The %1 file could not be written.").arg(name), {});
    return result;
}

} // namespace tw::encoders
