/*
 * Runs the speak verb: it reads text from one file or from standard input, prepares the engine,
 * starts speaking and runs the Qt event loop until the engine signals speechFinished. SpeakSession
 * connects to the engine's signals before Speak is called, so no event is missed. It times word
 * events from speechStarted and, at the end, records success and ends the loop.
 */
#include "app/cli/CliOutput.h"
#include "app/cli/SpeechOptions.h"
#include "app/cli/VerbParser.h"
#include "app/cli/Verbs.h"
#include "reading/core/TextPreparation.h"
#include "speech/engine/CSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace tw::cli {

namespace {

const QString kSpeakUsage = QStringLiteral(
    "Usage: tellwick speak [--voice LABEL] [--rate N] [--volume N] [--events] [FILE|-]\n"
    "Reads a UTF-8 text file (or standard input) aloud.\n"
    "  --voice LABEL  a label as 'tellwick voices' lists it (letter case ignored)\n"
    "  --rate N       speed: -10..10 for eSpeak NG voices, words per minute for Flite voices\n"
    "  --volume N     0..100\n"
    "  --events       print 'word OFFSET LENGTH MS' as each word is heard (UTF-16 offset\n"
    "                 and length in the text read, milliseconds since playback started)\n");

// Follows one reading to its end and prints its word events.
class SpeakSession : public QObject
{
public:
    SpeakSession(CSpeechEngine& engine, const QString& text, bool printEvents)
        : m_engine(engine), m_text(text), m_printEvents(printEvents)
    {
        // The clock starts when playback starts, so the printed milliseconds count from that
        // moment.
        connect(&engine, &SpeechEvents::speechStarted, this, [this] { m_clock.start(); });
        connect(&engine, &SpeechEvents::wordReached, this, &SpeakSession::onWord);
        connect(&engine, &SpeechEvents::speechFinished, this, [this] {
            m_finished = true;
            // This makes QCoreApplication::exec in RunSpeakVerb return.
            QCoreApplication::exit(ExitOk);
        });
    }

    bool finished() const { return m_finished; }

private:
    void onWord(int offset, int length)
    {
        if (!m_printEvents)
            return;
        // A word that arrives before speechStarted starts the clock itself and is printed at 0 ms.
        if (!m_clock.isValid())
            m_clock.start();
        // A negative length means the engine gave none, so the word's end is found in the text
        // instead.
        if (length < 0)
            length = FindWordEnd(m_text, offset) - offset;
        printOut(QStringLiteral("word %1 %2 %3\n").arg(offset).arg(length).arg(m_clock.elapsed()));
    }

    CSpeechEngine& m_engine;
    QString m_text;
    bool m_printEvents;
    bool m_finished = false;
    QElapsedTimer m_clock;
};

} // namespace

int RunSpeakVerb(const QStringList& args)
{
    VerbParser parser(QStringLiteral("speak"));
    AddSpeechOptions(parser);
    parser.addFlag(QStringLiteral("events"));
    SpeechOptions options;
    QString error;
    switch (parser.parse(args)) {
    case ParseOutcome::Help:
        printErr(kSpeakUsage);
        return ExitOk;
    case ParseOutcome::Usage:
        printErr(parser.error() + QLatin1Char('\n') + kSpeakUsage);
        return ExitUsage;
    case ParseOutcome::Run:
        break;
    }
    if (!TakeSpeechOptions(parser, &options, &error)) {
        printErr(error + QLatin1Char('\n') + kSpeakUsage);
        return ExitUsage;
    }
    const QStringList inputs = parser.positionalArguments();
    // At most one input is allowed; with none, "-" (standard input) is read.
    if (inputs.size() > 1) {
        printErr(kSpeakUsage);
        return ExitUsage;
    }
    QString text;
    if (!ReadInputText(inputs.value(0, QStringLiteral("-")), &text, &error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailure;
    }

    CSpeechEngine engine;
    if (!PrepareEngine(engine, options, false, &error)) {
        printErr(error + QLatin1Char('\n'));
        return ExitFailure;
    }
    // Created before Speak, so that speechStarted and the first words reach the session.
    SpeakSession session(engine, text, parser.isSet(QStringLiteral("events")));
    if (!engine.Speak(text)) {
        // When the engine gives no error text, the message suggests a missing sound device.
        printErr(QStringLiteral("The voice refused the text: %1\n")
                     .arg(engine.sapi5().lastErrorText().isEmpty()
                              ? QStringLiteral("no sound device?")
                              : engine.sapi5().lastErrorText()));
        return ExitFailure;
    }
    // Returns after speechFinished calls exit; if the loop ends any other way, finished() stays
    // false and the verb fails.
    QCoreApplication::exec();
    engine.ReleaseSapi4Engine();
    return session.finished() ? ExitOk : ExitFailure;
}

} // namespace tw::cli
