/*
 * The worker's side of a parallel render. RunPieceWorker parses its order and reads the piece from
 * standard input. It speaks the piece with the chosen eSpeak NG voice, writing samples through a
 * PauseHolder into a WAV on descriptor 3, or on descriptor 4 for an MP3. Word and sentence lines
 * are reported as they come. For an MP3, the count SilenceToTrim returns is cut from the final
 * held pause, and the finished WAV is encoded onto descriptor 3. The last line is D with the
 * frames kept and the encoder padding, or E with exit status 1.
 */
#include "export/parallel/PieceWorker.h"

#include "export/mp3/Mp3Encoder.h"
#include "export/parallel/PieceOrder.h"
#include "export/parallel/SeamTrim.h"
#include "platform/speech5/EspeakRuntime.h"
#include "platform/speech5/TextChunker.h"
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavWriter.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace tw::parallel {

namespace {

// Samples this close to zero are the voice's pauses.
constexpr int kSilenceLevel = 8;
// Of a pause that ends a piece, at least this much stays (voice samples):
// the rate converter's and the encoder's windows never reach the speech.
constexpr qint64 kKeptPause = 1102;

// On Linux this path reaches the file behind an inherited descriptor, so the path-based WAV writer
// and encoder can use descriptors 3 and 4.
QString descriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

void report(const QByteArray& line)
{
    // Standard output is a pipe here, so stdio buffers these lines; the render gets them in
    // blocks, and all of them by the final flush.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

int fail(const QString& message)
{
    // Newlines become spaces, so the message stays on the single E line.
    report("E " + message.toUtf8().replace('\n', ' ') + '\n');
    std::fflush(stdout);
    return 1;
}

// The samples go to the WAV writer as they come, except a run of quiet
// ones, which is held until speech follows it: the run that ends the piece
// can then be shortened.
class PauseHolder
{
public:
    explicit PauseHolder(WavWriter& wav) : m_wav(wav) {}

    // With a level of 8, samples 0,3,500,600,2,1 go as follows: 0,3 are held; speech follows, so
    // they are written, then 500,600; 2,1 stay held. A quiet run can grow across calls.
    bool feed(const qint16* samples, qint64 count)
    {
        qint64 i = 0;
        while (i < count) {
            qint64 j = i;
            while (j < count && std::abs(int(samples[j])) <= kSilenceLevel)
                ++j;
            m_held.insert(m_held.end(), samples + i, samples + j);
            if (j == count)
                break;
            // Speech follows, so the whole held run is kept.
            if (!release(held()))
                return false;
            qint64 k = j;
            while (k < count && std::abs(int(samples[k])) > kSilenceLevel)
                ++k;
            if (m_wav.write(samples + j, k - j) < 0)
                return false;
            i = k;
        }
        return true;
    }

    // The first `count` held samples are written out, the rest dropped.
    bool release(qint64 count)
    {
        // A count of 0 or less writes nothing but still empties the hold; release(held() - trim)
        // with trim larger than held() drops the whole pause.
        const bool ok = count <= 0 || m_wav.write(m_held.data(), count) >= 0;
        m_held.clear();
        return ok;
    }

    qint64 held() const { return qint64(m_held.size()); }

private:
    WavWriter& m_wav;
    std::vector<qint16> m_held;
};

// Speaks the piece chunk by chunk, as the voice does for a whole text.
bool speakPiece(const QString& text, const PieceOrder& spec, const VoiceToken& voice,
                PauseHolder& holder, qint64* frames)
{
    EspeakRuntime& runtime = EspeakRuntime::instance();
    std::vector<qint16> scaled;
    bool written = true;
    TextChunker chunker(text);
    TextChunk chunk;
    while (written && chunker.next(&chunk)) {
        const PreparedChunk prepared(text, chunk);
        // Event sample positions are taken from the start of each synthesise call; callStart turns
        // them into frames from the piece's start.
        const qint64 callStart = *frames;
        const EspeakRuntime::Sink sink = [&](const short* samples, int count,
                                             const espeak_EVENT* list) {
            for (const espeak_EVENT* e = list; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
                const bool word = e->type == espeakEVENT_WORD;
                if (!word && e->type != espeakEVENT_SENTENCE)
                    continue;
                int offset = 0;
                int length = 0;
                // Events the prepared chunk cannot map back into the text are left out; a sentence
                // is mapped as one unit.
                if (!prepared.mapWord(e->text_position, word ? e->length : 1, &offset, &length))
                    continue;
                const qint64 frame = callStart + e->sample;
                report(word ? QByteArray("W %1 %2 %3\n")
                                  .replace("%1", QByteArray::number(offset))
                                  .replace("%2", QByteArray::number(length))
                                  .replace("%3", QByteArray::number(frame))
                            : QByteArray("S %1 %2\n")
                                  .replace("%1", QByteArray::number(offset))
                                  .replace("%2", QByteArray::number(frame)));
            }
            if (count <= 0)
                return true;
            // At volume 50, a sample of 1001 becomes 50050 / 100 = 500, by integer division.
            scaled.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                scaled[size_t(i)] = qint16(int(samples[i]) * spec.volume / 100);
            *frames += count;
            written = holder.feed(scaled.data(), count);
            // A write failure leaves `written` false and ends the chunk loop after this call.
            return written;
        };
        if (runtime.synthesise(prepared.utf8(), voice, RateToWordsPerMinute(spec.rate),
                               prepared.endsSentence(), sink) < 0)
            return false;
    }
    return written;
}

// A frequency of 0 keeps the WAV's own rate, e.g. 22050 stays 22050.
int mp3RateFor(const PieceOrder& spec, const PcmFormat& wav)
{
    return spec.mp3.frequency > 0 ? spec.mp3.frequency : wav.sampleRate;
}

} // namespace

int RunPieceWorker(const QStringList& arguments)
{
    // A worker never outlives the render that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the render died before prctl took effect, the worker has been reparented to init and
    // quits at once.
    if (::getppid() == 1)
        return 1;
    QString error;
    const std::optional<PieceOrder> spec = PieceOrder::fromArguments(arguments, &error);
    if (!spec)
        return fail(error);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("no text"));
    const QString text = QString::fromUtf8(input.readAll());

    EspeakRuntime& runtime = EspeakRuntime::instance();
    if (runtime.start(&error) < 0)
        return fail(error);
    const QList<VoiceToken>& voices = runtime.voices();
    const auto voice = std::find_if(voices.begin(), voices.end(),
                                    [&](const VoiceToken& v) { return v.id == spec->voiceId; });
    if (voice == voices.end())
        return fail(QStringLiteral("no voice %1").arg(spec->voiceId));

    const bool mp3 = spec->format == output::OutputFormat::Mp3;
    const PcmFormat format = WavFormatAt(spec->wavQuality);
    WavWriter wav;
    // For an MP3, the WAV goes to scratch descriptor 4 and is encoded onto 3 afterwards.
    if (wav.open(descriptorPath(mp3 ? kWorkerScratchFd : kWorkerAudioFd), format) < 0)
        return fail(wav.errorText());
    PauseHolder holder(wav);
    qint64 frames = 0;
    if (!speakPiece(text, *spec, *voice, holder, &frames))
        return fail(wav.errorText().isEmpty() ? QStringLiteral("the voice failed")
                                              : wav.errorText());
    // trim stays 0 for a WAV, so the whole final pause is kept.
    qint64 trim = 0;
    if (mp3) {
        const SeamGeometry geometry{runtime.sampleRate(), mp3RateFor(*spec, format), spec->first,
                                    spec->last};
        trim = SilenceToTrim(geometry, frames, holder.held(), kKeptPause);
    }
    // With 100000 frames and a trim of 3000, kept is 97000, and the held run loses its last 3000
    // samples.
    const qint64 kept = frames - trim;
    // The held samples are released before finish, so the kept part of the pause is in the WAV.
    if (!holder.release(holder.held() - trim) || wav.finish() < 0)
        return fail(wav.errorText());

    int padding = 0;
    if (mp3) {
        mp3::Mp3Job job;
        job.wavPath = descriptorPath(kWorkerScratchFd);
        job.mp3Path = descriptorPath(kWorkerAudioFd);
        job.settings = spec->mp3;
        // Only the first piece writes the tag frame for the whole file.
        job.writeTag = spec->first;
        const mp3::Mp3Result result = mp3::EncodeMp3(job);
        if (!result.succeeded())
            return fail(result.message + QLatin1Char(' ') + result.detail);
        padding = result.encoderPadding;
    }
    // D is the only success line, and it comes last; exit status 0 follows.
    report("D " + QByteArray::number(kept) + ' ' + QByteArray::number(padding) + '\n');
    std::fflush(stdout);
    return 0;
}

} // namespace tw::parallel
