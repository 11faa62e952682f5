// Time to the first sound of a Flite reading: our engine, which tokenises
// the text and synthesises it utterance by utterance on its worker thread,
// next to the `flite -t` command on the same text and voice, which builds
// the whole text as one utterance before it has any audio. For us, the time
// runs from TextData to the first word reported by a WAV destination that
// takes audio as fast as it comes (the first word's audio is written then);
// for `flite`, from starting the process to its exit with the WAV written.
//
//   bench_speech4_first_sound [--text-kb N] [--repeat N]
//
// Output: one line per voice and text size with both times in milliseconds
// and the ratio ours / flite (below 1: our first sound comes sooner).

#include "platform/speech4/FliteVoices.h"
#include "platform/speech4/Speech4.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tw::speech4;

namespace {

const char* const kParagraph =
    "The harbour was quiet that morning, and the boats rocked gently against the pier. "
    "A few gulls circled overhead, calling to each other, while the fishermen mended "
    "their nets and talked about the weather. Nobody expected the storm that came "
    "in the afternoon. ";

class FirstWord final : public ITTSBufNotifySink
{
public:
    void TextDataStarted(quint64) override {}
    void TextDataDone(quint64, quint32) override { done = true; }
    void BookMark(quint64, quint32) override {}
    void WordPosition(quint64, quint32) override
    {
        if (firstWordMs < 0)
            firstWordMs = clock.nsecsElapsed() / 1e6;
    }
    QElapsedTimer clock;
    double firstWordMs = -1;
    bool done = false;
};

double ourFirstSoundMs(const FliteVoice& voice, const QString& text)
{
    auto file = CreateFileDestination();
    file->RealTimeSet(0);
    std::unique_ptr<ITTSCentral> engine;
    if (CreateEnumerator()->Select(voice.mode.modeId, file, &engine) != kOk)
        return -1;
    FirstWord sink;
    sink.clock.start();
    engine->TextData(text, 0, &sink);
    const bool spoke = QTest::qWaitFor([&] { return sink.firstWordMs >= 0; }, 120000);
    engine->AudioReset(); // the rest of the text does not matter here
    return spoke ? sink.firstWordMs : -1;
}

// Releasing an engine while its worker is in the middle of a long
// utterance: the owning thread waits for the worker to stop.
double releaseMs(const FliteVoice& voice, const QString& text)
{
    auto file = CreateFileDestination();
    file->RealTimeSet(0);
    std::unique_ptr<ITTSCentral> engine;
    if (CreateEnumerator()->Select(voice.mode.modeId, file, &engine) != kOk)
        return -1;
    FirstWord sink;
    engine->TextData(text, 0, &sink);
    // Audio is taken as fast as it comes, so the worker spends its time
    // synthesising: 40 ms in, it is inside an utterance.
    QTest::qWait(40);
    QElapsedTimer clock;
    clock.start();
    engine.reset();
    return clock.nsecsElapsed() / 1e6;
}

double fliteMs(const FliteVoice& voice, const QString& text, const QString& wavPath)
{
    QProcess flite;
    QElapsedTimer clock;
    clock.start();
    flite.start(QStringLiteral("flite"),
                {QStringLiteral("-voice"), QString::fromLatin1(voice.fliteName),
                 QStringLiteral("-t"), text, QStringLiteral("-o"), wavPath});
    if (!flite.waitForFinished(600000) || flite.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int textKb = 10;
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--text-kb"))
            textKb = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[++i].toInt());
    }

    QString longText;
    while (longText.size() < textKb * 1024)
        longText += QString::fromLatin1(kParagraph);
    const QString shortText = QStringLiteral("Hello there, how are you today?");
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("flite.wav"));

    std::printf("%-8s %-10s %12s %12s %10s\n", "voice", "text", "ours ms", "flite ms",
                "ours/flite");
    std::printf("(first sound; \"release\": releasing an engine in mid-utterance, against flite\n"
                " synthesising one such utterance)\n");
    for (const char* name : {"kal16", "slt"}) {
        const FliteVoice* voice = nullptr;
        for (const FliteVoice& v : FliteVoices())
            if (qstrcmp(v.fliteName, name) == 0)
                voice = &v;
        if (!voice)
            continue;
        for (const auto& [label, text] :
             {std::pair{QStringLiteral("sentence"), shortText},
              std::pair{QStringLiteral("%1 KB").arg(textKb), longText}}) {
            std::vector<double> ours, theirs;
            for (int r = 0; r < repeat; ++r) {
                ours.push_back(ourFirstSoundMs(*voice, text));
                theirs.push_back(fliteMs(*voice, text, wav));
            }
            const double a = median(ours), b = median(theirs);
            std::printf("%-8s %-10s %12.1f %12.1f %10.3f\n", name, qPrintable(label), a, b,
                        b > 0 ? a / b : -1.0);
            std::fflush(stdout);
        }
        // Thirty words without punctuation: one utterance of the longest kind.
        QString words;
        for (int i = 0; i < 30; ++i)
            words += QStringLiteral("harbour ");
        const QString unpunctuated = words + words + words + words;
        std::vector<double> ours, theirs;
        for (int r = 0; r < repeat; ++r) {
            ours.push_back(releaseMs(*voice, unpunctuated));
            theirs.push_back(fliteMs(*voice, words, wav));
        }
        const double a = median(ours), b = median(theirs);
        std::printf("%-8s %-10s %12.1f %12.1f %10.3f\n", name, "release", a, b,
                    b > 0 ? a / b : -1.0);
    }
    return 0;
}
