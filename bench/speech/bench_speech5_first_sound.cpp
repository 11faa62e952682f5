// The eSpeak NG voice against bare eSpeak NG, on the audio device.
//
// 1. First sound: from speak() to the first sample of the text handed to the
//    sound device, for a 1 KB, a 1 MB and a 10 MB document, next to the
//    time from starting `espeak-ng --stdout -f FILE` on the same text to the
//    first byte on its standard output. Median of --repeat runs; the device
//    is open (as it stays in the program) and idle before each run. Also
//    shown: the time until the first sample is in the device's queue, the
//    part that could depend on the document's size.
// 2. Highlight lag: for every word event, the time it reaches the owner's
//    thread minus the time its first sample is played. A watcher thread
//    notes when each device buffer is handed over; a sample plays at its
//    buffer's hand-over time plus its place in the buffer.
//
//   bench_speech5_first_sound [--repeat N] [--lag-words N]
//
// Runs on SDL's dummy driver (which plays at real time) unless
// SDL_AUDIODRIVER names another. Targets: first sound within 2× of
// espeak-ng, 10 MB no slower than 1 KB, lag under 60 ms at most.

#include "platform/speech5/EspeakVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kParagraph =
    "The harbour was quiet that morning, and the boats rocked gently against the pier. "
    "A few gulls circled overhead, calling to each other, while the fishermen mended "
    "their nets and talked about the weather. Nobody expected the storm that came "
    "in the afternoon.\n";

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

QString documentOfSize(qsizetype bytes)
{
    const QString paragraph = QString::fromUtf8(kParagraph);
    QString text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes)
        text += paragraph;
    text.truncate(bytes);
    return text;
}

void waitMs(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct FirstSound
{
    double queuedMs = -1;  // the first sample is in the device's queue
    double handedMs = -1;  // ... and handed to the sound device
};

FirstSound ourFirstSound(tw::EspeakVoice& voice, const QString& text)
{
    voice.purge();
    voice.waitUntilDone(-1);
    // Idle, the device playing silence; a random wait puts the request at
    // a random point of the device's buffer period, as a user's click is.
    waitMs(150 + int(QRandomGenerator::global()->bounded(20)));
    const qint64 queuedBefore = voice.queuedFrames();
    const qint64 playedBefore = voice.playedFrames();
    FirstSound result;
    const auto start = Clock::now();
    if (voice.speak(text, tw::EspeakVoice::SpeakAsync) < 0)
        return result;
    for (;;) {
        const auto now = Clock::now();
        if (result.queuedMs < 0 && voice.queuedFrames() > queuedBefore)
            result.queuedMs = msBetween(start, now);
        if (voice.playedFrames() > playedBefore) {
            result.handedMs = msBetween(start, now);
            break;
        }
        if (msBetween(start, now) > 10000)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    voice.purge();
    return result;
}

double espeakFirstByteMs(const QString& path)
{
    QProcess process;
    const auto start = Clock::now();
    process.start(QStringLiteral("espeak-ng"), {QStringLiteral("--stdout"), QStringLiteral("-f"), path});
    if (!process.waitForStarted(5000))
        return -1;
    while (process.bytesAvailable() == 0) {
        if (!process.waitForReadyRead(10000))
            return -1;
    }
    const double ms = msBetween(start, Clock::now());
    process.kill();
    process.waitForFinished(5000);
    return ms;
}

// Notes when the device takes each buffer: (time, frames handed so far).
class HandOverWatcher
{
public:
    explicit HandOverWatcher(const tw::EspeakVoice& voice)
        : m_voice(voice)
        , m_thread([this] { run(); })
    {
    }
    ~HandOverWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    // When `frame` was played, or a default time point when not yet.
    Clock::time_point playedAt(qint64 frame) const
    {
        std::lock_guard lock(m_mutex);
        if (m_handOvers.empty() || frame < m_handOvers.front().second)
            return {};
        for (size_t i = 1; i < m_handOvers.size(); ++i) {
            if (m_handOvers[i].second > frame) {
                const qint64 intoBuffer = frame - m_handOvers[i - 1].second;
                return m_handOvers[i].first
                       + std::chrono::microseconds(intoBuffer * 1000000 / 22050);
            }
        }
        return {};
    }

private:
    void run()
    {
        qint64 last = -2;
        while (!m_stop) {
            const qint64 now = m_voice.playedFrames();
            if (now != last) {
                std::lock_guard lock(m_mutex);
                m_handOvers.emplace_back(Clock::now(), now);
                last = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    const tw::EspeakVoice& m_voice;
    mutable std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, qint64>> m_handOvers;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct LagFigures
{
    int words = 0;
    double meanMs = 0;
    double maxMs = 0;
    double minMs = 0;
};

LagFigures measureLag(tw::EspeakVoice& voice, int words)
{
    voice.purge();
    voice.waitUntilDone(-1);
    waitMs(150);
    tw::VoiceEvent stale;
    while (voice.getEvent(&stale) == tw::kVoiceOk) {
    }
    QStringList list;
    const QStringList source = QString::fromUtf8(kParagraph).split(u' ');
    for (int i = 0; i < words; ++i)
        list.append(source[i % source.size()]);

    std::vector<std::pair<Clock::time_point, qint64>> arrivals;
    quint32 stream = 0;
    bool ended = false;
    QObject receiver;
    QObject::connect(&voice, &tw::EspeakVoice::eventsWaiting, &receiver, [&] {
        tw::VoiceEvent event;
        while (voice.getEvent(&event) == tw::kVoiceOk) {
            if (event.kind == tw::VoiceEventKind::WordBoundary && event.streamNumber == stream)
                arrivals.emplace_back(Clock::now(), event.audioFrame);
            if (event.kind == tw::VoiceEventKind::EndInputStream && event.streamNumber == stream)
                ended = true;
        }
    });
    HandOverWatcher watcher(voice);
    voice.speak(list.join(u' '), tw::EspeakVoice::SpeakAsync, &stream);
    const auto start = Clock::now();
    while (!ended && msBetween(start, Clock::now()) < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    LagFigures figures;
    std::vector<double> lags;
    for (const auto& [arrived, frame] : arrivals) {
        const Clock::time_point played = watcher.playedAt(frame);
        if (played != Clock::time_point{})
            lags.push_back(msBetween(played, arrived));
    }
    if (lags.empty())
        return figures;
    figures.words = int(lags.size());
    double sum = 0;
    for (double lag : lags)
        sum += std::abs(lag);
    figures.meanMs = sum / double(lags.size());
    figures.maxMs = *std::max_element(lags.begin(), lags.end(),
                                      [](double a, double b) { return std::abs(a) < std::abs(b); });
    figures.minMs = *std::min_element(lags.begin(), lags.end());
    return figures;
}

int argumentAfter(const QStringList& args, const QString& name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int repeat = std::max(1, argumentAfter(args, QStringLiteral("--repeat"), 15));
    const int lagWords = std::max(1, argumentAfter(args, QStringLiteral("--lag-words"), 60));

    tw::EspeakVoice voice;
    QString error;
    if (voice.create(&error) < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    voice.setInterest(tw::kAllTtsEvents, tw::kAllTtsEvents);
    // Open the device once, as the program keeps it open.
    if (voice.speak(QStringLiteral("."), tw::EspeakVoice::SpeakSync) < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(voice.lastErrorText()));
        return 1;
    }

    QTemporaryDir dir;
    struct Size
    {
        const char* label;
        qsizetype bytes;
    };
    const Size sizes[] = {{"1 KB", 1024}, {"1 MB", 1024 * 1024}, {"10 MB", 10 * 1024 * 1024}};
    std::printf("First sound, median of %d runs (ours: speak() to the first sample handed to the "
                "device; espeak-ng: process start to the first byte of --stdout -f)\n",
                repeat);
    std::printf("  %-6s %10s %10s %14s %14s\n", "text", "queued ms", "handed ms", "espeak-ng ms",
                "handed/espeak");
    double queued1Kb = 0;
    double queued10Mb = 0;
    double handed1Kb = 0;
    double handed10Mb = 0;
    double worstRatio = 0;
    for (const Size& size : sizes) {
        const QString text = documentOfSize(size.bytes);
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        file.write(text.toUtf8());
        file.close();
        std::vector<double> queued;
        std::vector<double> handed;
        std::vector<double> theirs;
        for (int i = 0; i < repeat; ++i) {
            const FirstSound ours = ourFirstSound(voice, text);
            queued.push_back(ours.queuedMs);
            handed.push_back(ours.handedMs);
            theirs.push_back(espeakFirstByteMs(path));
        }
        const double q = median(queued);
        const double h = median(handed);
        const double b = median(theirs);
        const double ratio = b > 0 && h > 0 ? h / b : -1;
        worstRatio = ratio < 0 ? 99 : std::max(worstRatio, ratio);
        if (size.bytes == 1024) {
            queued1Kb = q;
            handed1Kb = h;
        } else if (size.bytes == 10 * 1024 * 1024) {
            queued10Mb = q;
            handed10Mb = h;
        }
        std::printf("  %-6s %10.2f %10.1f %14.1f %14.2f\n", size.label, q, h, b, ratio);
    }
    std::printf("  10 MB / 1 KB: queued %.2f, handed %.2f (handed adds a wait of up to one device buffer, "
                "about 12 ms)\n",
                queued1Kb > 0 ? queued10Mb / queued1Kb : -1, handed1Kb > 0 ? handed10Mb / handed1Kb : -1);

    const LagFigures lag = measureLag(voice, lagWords);
    std::printf("Highlight lag (word event on the owner's thread - its first sample played), %d words:\n"
                "  mean |lag| %.1f ms, max |lag| %.1f ms, earliest %.1f ms\n",
                lag.words, lag.meanMs, std::abs(lag.maxMs), lag.minMs);

    const bool firstOk = worstRatio > 0 && worstRatio <= 2.0;
    // The size can only matter before the device: compare the queued times
    // (the hand-over adds the same wait of up to one device buffer to every
    // size), allowing a millisecond of scheduling noise.
    const bool sizeOk = queued10Mb > 0 && queued10Mb <= queued1Kb + 1.0;
    const bool lagOk = lag.words > 0 && std::abs(lag.maxMs) < 60;
    std::printf("Targets: first sound <= 2x espeak-ng: %s; 10 MB no slower than 1 KB: %s; "
                "lag < 60 ms: %s\n",
                firstOk ? "met" : "MISSED", sizeOk ? "met" : "MISSED", lagOk ? "met" : "MISSED");
    return 0;
}
