/*
 * Encodes a canonical 8 or 16-bit PCM WAV into MP3 through the dynamically loaded LAME. EncodeMp3
 * fills in a default MP3 path and wraps the WAV in a WavInput, which may follow a file still being
 * written. encodeFrom loads LAME, opens the WAV and checks its header and paths. encodeOpened
 * creates the MP3, configures LAME and runs a ChunkEncoder that converts, encodes and writes one
 * LAME frame at a time, then flushes and writes the Info tag. Afterwards the writer is settled,
 * the WAV closed, and on success the WAV removed.
 */
#include "export/mp3/Mp3Encoder.h"

#include "export/mp3/SampleConversion.h"
#include "export/mp3/WavHeader.h"
#include "export/mp3/VectorState.h"
#include "export/mp3/WavInput.h"
#include "export/settings/OutputRules.h"
#include "platform/settings/Profile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace tw::mp3 {

namespace {

Mp3Result failure(Mp3Status status, QString message, const QString& mp3Path, QString detail = {})
{
    // Every result, failures included, carries the MP3 path.
    return Mp3Result{status, std::move(message), std::move(detail), mp3Path};
}

// Example: -3 is shown as "3"; a positive value is shown as it is.
QString errorNumber(int lameResult)
{
    // LAME reports failures as small negative numbers; shown unsigned.
    return QString::number(
        static_cast<qulonglong>(lameResult < 0 ? -qlonglong(lameResult) : qlonglong(lameResult)));
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString unreadableReason(WavHeaderCheck check)
{
    switch (check) {
    case WavHeaderCheck::Truncated:
        return QStringLiteral("it is shorter than a WAV header.");
    case WavHeaderCheck::NotCanonical:
        return QStringLiteral("it is not a PCM WAV file with the plain 44-byte header.");
    case WavHeaderCheck::Unsupported:
    case WavHeaderCheck::Canonical:
        break;
    }
    return QStringLiteral("only 8 or 16-bit mono or stereo samples can be encoded.");
}

bool isMpegRate(int hertz)
{
    // The sample rates MPEG audio defines; a WAV at any other rate gets an output rate of 0 below.
    constexpr std::array<int, 9> rates{8000,  11025, 12000, 16000, 22050,
                                       24000, 32000, 44100, 48000};
    return std::find(rates.begin(), rates.end(), hertz) != rates.end();
}

// "Freq" resamples when it differs from the WAV's rate. Otherwise the WAV's
// rate is kept; it is given to LAME explicitly, because an output rate of 0
// lets LAME choose a lower one for low bit rates.
int outputRateFor(int wavRate, int frequency)
{
    // Examples: Freq 22 050 on a 44 100 Hz WAV resamples to 22 050; Freq 0 or 44 100 keeps 44 100;
    // a 44 000 Hz WAV with no Freq gives 0, and LAME picks the rate.
    if (frequency > 0 && frequency != wavRate)
        return frequency;
    return isMpegRate(wavRate) ? wavRate : 0;
}

int configure(const LameApi& lame, lame_global_flags* gfp, const WavHeader& wav,
              const output::Mp3Settings& settings, bool writeTag)
{
    lame.setInSamplerate(gfp, wav.sampleRate);
    lame.setOutSamplerate(gfp, outputRateFor(wav.sampleRate, settings.frequency));
    // The channel count given to LAME follows the stereo setting, not the WAV; the sample
    // conversion chosen in encodeOpened makes the input match it.
    lame.setNumChannels(gfp, settings.stereo ? 2 : 1);
    lame.setMode(gfp, settings.stereo ? STEREO : MONO);
    // Quality, emphasis, strict ISO and the bit reservoir are fixed; only the header bits, rates
    // and bit rate mode come from the settings.
    lame.setQuality(gfp, 2);
    lame.setEmphasis(gfp, 0);
    lame.setExtension(gfp, settings.privateBit ? 1 : 0);
    lame.setErrorProtection(gfp, settings.crc ? 1 : 0);
    lame.setCopyright(gfp, settings.copyright ? 1 : 0);
    lame.setOriginal(gfp, settings.original ? 1 : 0);
    lame.setStrictIso(gfp, 0);
    lame.setDisableReservoir(gfp, 0);
    lame.setWriteVbrTag(gfp, writeTag ? 1 : 0);
    if (settings.vbr) {
        lame.setVbr(gfp, vbr_rh);
        lame.setVbrQuality(gfp, settings.vbrQuality);
        // In VBR mode the bit rate setting acts as a floor, and only when it is positive.
        if (settings.bitrate > 0)
            lame.setVbrMinBitrate(gfp, settings.bitrate);
    } else {
        lame.setVbr(gfp, vbr_off);
        lame.setBrate(gfp, settings.bitrate);
    }
    // The result of lame_init_params is returned; a negative value fails the stream open in
    // encodeOpened.
    return lame.initParams(gfp);
}

Mp3Result writerFailed(const QString& wavPath, const QString& mp3Path)
{
    return failure(Mp3Status::WriterFailed,
                   QStringLiteral("The file %1 could not be completed.").arg(wavPath), mp3Path);
}

struct FileCloser
{
    // Null-tolerant, although unique_ptr never calls its deleter for null.
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct LameCloser
{
    const LameApi* lame;
    // Holds the table so the instance is closed through the same loaded library that created it.
    void operator()(lame_global_flags* gfp) const { lame->close(gfp); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameCloser>;

template <typename T> std::unique_ptr<T[]> allocate(qsizetype count)
{
    // nothrow new returns null instead of throwing, which allocateBuffers turns into a false
    // return and encodeOpened into OutOfMemory.
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}

// One encoding from an opened, checked WAV to an opened MP3 file.
class ChunkEncoder
{
public:
    ChunkEncoder(const LameApi& lame, lame_global_flags* gfp, WavInput& wav, FILE* mp3,
                 const Mp3Job& job, Conversion conversion, bool stereo)
        : m_lame(lame), m_gfp(gfp), m_wav(wav), m_mp3(mp3), m_job(job), m_conversion(conversion),
          m_stereo(stereo)
    {
    }

    bool allocateBuffers()
    {
        // The encoder's frame size decides the chunk: one frame's worth of
        // 16-bit items per channel of the output.
        m_items = qsizetype(m_lame.getFramesize(m_gfp)) * (m_stereo ? 2 : 1);
        // The most 16-bit samples one chunk can become after conversion; the MP3 buffer is sized
        // from it.
        const qsizetype maxSamples = convertedSampleCount(m_conversion, m_items);
        const qsizetype maxFrames = maxSamples / (m_stereo ? 2 : 1);
        // LAME's rule for a large enough output buffer: 1.25 times the frames plus 7200 bytes. For
        // 1152 frames that is 1152 + 288 + 7200 = 8640 bytes.
        m_mp3Size = int(maxFrames + maxFrames / 4 + 7200);
        // The read buffer holds 2 × m_items bytes, the amount each read asks for; the PCM buffer
        // holds four times m_items samples for the converted chunk.
        m_read = allocate<char>(2 * m_items);
        m_pcm = allocate<qint16>(4 * m_items);
        m_out = allocate<unsigned char>(m_mp3Size);
        return m_read && m_pcm && m_out;
    }

    Mp3Result run()
    {
        // Counting starts after the header, which encodeFrom has already read, so the share is
        // measured against the whole file's bytes.
        qint64 consumed = kWavHeaderSize;
        int lastPercent = -1;
        bool stopped = false;
        for (;;) {
            qint64 got = 0;
            const WavInput::Read read = m_wav.read(m_read.get(), 2 * m_items, &got);
            if (read == WavInput::Read::ReadError)
                return fail(Mp3Status::WavReadFailed,
                            QStringLiteral("Error reading %1").arg(m_job.wavPath),
                            m_wav.errorString());
            if (read == WavInput::Read::WriterFailed)
                return writerFailed(m_job.wavPath, m_job.mp3Path);
            // A Stopped read ends the loop like an empty one, and both still go through finish, so
            // what was encoded becomes a complete MP3.
            stopped = read == WavInput::Read::Stopped;
            // Bytes read are counted in 2-byte items, the unit the chunk size uses.
            const qsizetype items = qsizetype(got / 2);
            if (stopped || items == 0)
                break;
            // Stop is checked after a chunk has been read but before it is encoded, so that chunk
            // is left out of the MP3.
            if (m_job.progress && m_job.progress->stopRequested()) {
                stopped = true;
                break;
            }
            // Only failures carry a message, so an empty message means the chunk was encoded and
            // written.
            if (const auto result = encodeChunk(items); !result.message.isEmpty())
                return result;
            consumed += 2 * items;
            reportProgress(consumed, &lastPercent);
        }
        return finish(stopped);
    }

private:
    // Only a file whose size is final gives a share; while it grows the
    // caller follows the writer instead.
    void reportProgress(qint64 consumed, int* lastPercent) const
    {
        const qint64 fileSize = m_wav.finalSize();
        // Without a sink, or while the final size is unknown (0 or less), nothing is reported.
        if (!m_job.progress || fileSize <= 0)
            return;
        // Example: 500 044 bytes consumed of a 1 000 088-byte file gives 50.
        const int percent = int(double(consumed) * 100.0 / double(fileSize));
        if (percent != *lastPercent)
            m_job.progress->progressChanged(percent);
        *lastPercent = percent;
    }

    Mp3Result fail(Mp3Status status, QString message, QString detail = {}) const
    {
        return failure(status, std::move(message), m_job.mp3Path, std::move(detail));
    }

    Mp3Result encodeChunk(qsizetype items)
    {
        const qsizetype samples = convertChunk(m_conversion, m_read.get(), items, m_pcm.get());
        // Interleaved stereo holds two samples per frame: 2304 samples are 1152 frames.
        const int frames = int(samples / (m_stereo ? 2 : 1));
        // Window events run between chunks and may leave AVX state behind.
        ClearUpperVectorState();
        // Stereo goes to the interleaved call; mono passes the same buffer as both channels of
        // lame_encode_buffer.
        const int bytes = m_stereo ? m_lame.encodeBufferInterleaved(m_gfp, m_pcm.get(), frames,
                                                                    m_out.get(), m_mp3Size)
                                   : m_lame.encodeBuffer(m_gfp, m_pcm.get(), m_pcm.get(), frames,
                                                         m_out.get(), m_mp3Size);
        // A negative count is a LAME error code; zero means LAME kept the input and has nothing to
        // write yet.
        if (bytes < 0)
            return fail(Mp3Status::EncodeFailed,
                        QStringLiteral("beEncodeChunk() failed (%1)").arg(errorNumber(bytes)));
        return write(bytes);
    }

    Mp3Result write(int bytes)
    {
        // A zero-byte result writes nothing and succeeds with an empty message.
        if (bytes > 0 && std::fwrite(m_out.get(), 1, size_t(bytes), m_mp3) != size_t(bytes))
            return writeError();
        return {};
    }

    Mp3Result writeError() const
    {
        return fail(Mp3Status::WriteFailed, QStringLiteral("Output file write error"),
                    systemReason());
    }

    Mp3Result finish(bool stopped)
    {
        ClearUpperVectorState();
        // The flush writes out the audio LAME still holds as the last frames.
        const int bytes = m_lame.encodeFlush(m_gfp, m_out.get(), m_mp3Size);
        if (bytes < 0)
            return fail(Mp3Status::FlushFailed,
                        QStringLiteral("beExitStream failed (%1)").arg(errorNumber(bytes)));
        if (const auto result = write(bytes); !result.message.isEmpty())
            return result;
        // LAME rereads and rewinds the file for its tag, which would hide
        // an earlier write error: everything must be on disk first.
        if (std::fflush(m_mp3) != 0 || std::ferror(m_mp3))
            return writeError();
        // The VBR/Info tag goes into the first frame, which LAME left empty;
        // it is written also at a constant bit rate (LAME leaves it out when
        // the frame is too small for it).
        if (m_job.writeTag)
            m_lame.writeTags(m_gfp, m_mp3);
        if (std::fflush(m_mp3) != 0 || std::ferror(m_mp3))
            return writeError();
        // Stopped and Encoded both end in a finished file, and the padding LAME reports is passed
        // on with the result.
        Mp3Result done{stopped ? Mp3Status::Stopped : Mp3Status::Encoded, {}, {}, m_job.mp3Path};
        done.encoderPadding = m_lame.getEncoderPadding(m_gfp);
        return done;
    }

    const LameApi& m_lame;
    lame_global_flags* m_gfp;
    WavInput& m_wav;
    FILE* m_mp3;
    const Mp3Job& m_job;
    Conversion m_conversion;
    bool m_stereo;
    qsizetype m_items = 0;
    int m_mp3Size = 0;
    std::unique_ptr<char[]> m_read;
    std::unique_ptr<qint16[]> m_pcm;
    std::unique_ptr<unsigned char[]> m_out;
};

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Equal absolute paths match even when neither file exists yet.
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
    // canonicalFilePath is empty for a file that does not exist, so a new MP3 path can only match
    // by absolute path; for existing files it resolves symlinks and ".." parts.
    const QString canonical = second.canonicalFilePath();
    return !canonical.isEmpty() && canonical == first.canonicalFilePath();
}

Mp3Result loadFailure(LameLoad load, const QString& mp3Path)
{
    if (load == LameLoad::LibraryMissing)
        return failure(Mp3Status::LibraryMissing, QStringLiteral("Load libmp3lame error! Install the libmp3lame0 package."),
                       mp3Path);
    return failure(Mp3Status::InterfaceMissing, QStringLiteral("Unable to get LAME interfaces!"),
                   mp3Path);
}

Mp3Result encodeOpened(const LameApi& lame, WavInput& wav, const WavHeader& header,
                       const Mp3Job& job)
{
    // "w+b" also opens for reading, which LAME needs when it rereads the file for its tag; an
    // existing file is emptied.
    FilePtr mp3(std::fopen(QFile::encodeName(job.mp3Path).constData(), "w+b"));
    if (!mp3)
        return failure(Mp3Status::Mp3CreateFailed,
                       QStringLiteral("Error creating file %1").arg(job.mp3Path), job.mp3Path,
                       systemReason());

    LamePtr gfp(lame.init(), LameCloser{&lame});
    // A null instance is treated like an init error of -1.
    const int init = gfp ? configure(lame, gfp.get(), header, job.settings, job.writeTag) : -1;
    if (init < 0)
        return failure(Mp3Status::StreamOpenFailed,
                       QStringLiteral("Error opening encoding stream (%1)").arg(errorNumber(init)),
                       job.mp3Path);

    const Conversion conversion =
        conversionFor(header.channels, header.bitsPerSample, job.settings.stereo);
    ChunkEncoder encoder(lame, gfp.get(), wav, mp3.get(), job, conversion, job.settings.stereo);
    if (!encoder.allocateBuffers())
        return failure(Mp3Status::OutOfMemory, QStringLiteral("Out of memory!"), job.mp3Path);
    Mp3Result result = encoder.run();
    // LAME is closed first. The file is then released and closed by hand so fclose's result is
    // seen, and that result only overrides a success.
    gfp.reset();
    FILE* closing = mp3.release();
    if (std::fclose(closing) != 0 && result.succeeded())
        return failure(Mp3Status::WriteFailed, QStringLiteral("Output file write error"),
                       job.mp3Path, systemReason());
    // An MP3 whose WAV writer failed is removed, since its audio is incomplete.
    if (result.status == Mp3Status::WriterFailed)
        QFile::remove(job.mp3Path);
    return result;
}

// Steps up to the encoding itself; `wav` is opened here.
Mp3Result encodeFrom(WavInput& wav, const Mp3Job& job)
{
    const LameApi* lame = nullptr;
    if (const LameLoad load = loadLame(job.libraryName, &lame); load != LameLoad::Loaded)
        return loadFailure(load, job.mp3Path);

    if (!wav.open())
        return failure(Mp3Status::WavOpenFailed,
                       QStringLiteral("Error opening %1").arg(job.wavPath), job.mp3Path,
                       wav.errorString());

    // A header that is not the canonical form would be encoded as noise or
    // with the wrong speed: refuse it before anything is written.
    char bytes[kWavHeaderSize] = {};
    qint64 got = 0;
    // got, which may be less than the header size, is passed on so readWavHeader can judge a short
    // read.
    switch (wav.read(bytes, kWavHeaderSize, &got)) {
    case WavInput::Read::Ok:
        break;
    case WavInput::Read::ReadError:
        return failure(Mp3Status::WavReadFailed,
                       QStringLiteral("Error reading %1").arg(job.wavPath), job.mp3Path,
                       wav.errorString());
    case WavInput::Read::WriterFailed:
        return writerFailed(job.wavPath, job.mp3Path);
    case WavInput::Read::Stopped:
        // Nothing was encoded: there is no MP3 to finish.
        return Mp3Result{Mp3Status::Stopped, {}, {}, job.mp3Path};
    }
    WavHeader header;
    if (const WavHeaderCheck check = readWavHeader(bytes, got, &header);
        check != WavHeaderCheck::Canonical)
        return failure(Mp3Status::WavUnreadable,
                       QStringLiteral("The file %1 cannot be encoded to MP3: %2")
                           .arg(job.wavPath, unreadableReason(check)),
                       job.mp3Path);

    // Creating the MP3 empties it; if it is the WAV itself, the input is lost.
    if (sameFile(job.wavPath, job.mp3Path))
        return failure(Mp3Status::SameFile,
                       QStringLiteral("The MP3 file would replace the WAV file it is made "
                                      "from: %1")
                           .arg(job.mp3Path),
                       job.mp3Path);

    // The WAV has already been read past its header, so the chunk loop starts at the audio.
    return encodeOpened(*lame, wav, header, job);
}

} // namespace

Mp3Result EncodeMp3(const Mp3Job& request)
{
    // A copy, so the default MP3 path can be filled in without changing the caller's job.
    Mp3Job job = request;
    if (job.mp3Path.isEmpty())
        job.mp3Path = output::mp3PathFor(job.wavPath);

    // job.growing, when set, lets WavInput follow a file its writer is still filling.
    WavInput wav(job.wavPath, job.growing, job.progress);
    Mp3Result result = encodeFrom(wav, job);
    // A writer still at work finishes before its file is deleted or kept.
    wav.settle(result.status == Mp3Status::Stopped);
    // The WAV is closed before it may be removed.
    wav.close();
    // The WAV is removed only when the result counts as a success; on any failure it stays.
    if (result.succeeded())
        QFile::remove(job.wavPath);
    return result;
}

Mp3Result EncodeMp3(const QString& wavPath, EncodeProgress* progress)
{
    Mp3Job job;
    job.wavPath = wavPath;
    // Settings come from the stored profile, and the MP3 path is left empty so EncodeMp3 derives
    // it from the WAV path.
    job.settings = output::readMp3Settings(Profile());
    job.progress = progress;
    return EncodeMp3(job);
}

} // namespace tw::mp3
