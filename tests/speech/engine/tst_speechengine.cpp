/*
 * Tests one shared CSpeechEngine against its voice catalogue, prosody ranges, word events and
 * engine lifetime. initTestCase builds and initialises it, then requires the fixed SAPI5 voice to
 * sit at a positive index. The later slots switch between catalogue entry 0 and that voice. Slots
 * that select entry 0 end with ReleaseSapi4Engine so the next slot starts without a SAPI4 engine.
 * The speaking slots count wordReached signals and wait on speechFinished.
 */
#include "speech/engine/CSpeechEngine.h"

#include <QSignalSpy>
#include <QTimer>
#include <QTest>

using namespace tw;

namespace {

// Returns the first index whose label matches exactly, or -1 when none does.
int indexOf(const CSpeechEngine& engine, const QString& label)
{
    const VoiceCatalogue& c = engine.catalogue();
    for (int i = 0; i < c.size(); ++i) {
        if (c.at(i).label == label)
            return i;
    }
    return -1;
}

// Yields -1 when the label is absent, which fails initTestCase's positive-index check.
int firstKind5(const CSpeechEngine& engine)
{
    return indexOf(engine, QStringLiteral("English (America) (SAPI5)"));
}

struct Word
{
    int offset;
    int length;
};

// Speaks `text` and collects its word events until the end of the speech.
QList<Word> speakAndCollect(CSpeechEngine& engine, const QString& text,
                            const std::function<void()>& afterFirstWord = {})
{
    QList<Word> words;
    // Owns the connection below: it is destroyed on return, disconnecting the lambda before the
    // locals it captures by reference go away.
    QObject context;
    QObject::connect(&engine, &SpeechEvents::wordReached, &context, [&](int offset, int length) {
        words.append({offset, length});
        // Runs once, inside the signal handler, so the callback acts while the reading is still
        // under way.
        if (words.size() == 1 && afterFirstWord)
            afterFirstWord();
    });
    // Created before Speak so that a finish reported at once is still recorded.
    QSignalSpy finished(&engine, &SpeechEvents::speechFinished);
    if (!engine.Speak(text)) {
        qWarning("speak refused: %s", qPrintable(engine.sapi5().lastErrorText()));
        return {};
    }
    // A timeout is not checked here: the words collected so far come back, and the callers' count
    // comparisons catch a reading that stopped short.
    finished.wait(20000);
    return words;
}

} // namespace

class TestSpeechEngine : public QObject
{
    Q_OBJECT

private:
    // Parented to the test object in initTestCase, which deletes it.
    CSpeechEngine* m_engine = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = new CSpeechEngine(this);
        const CSpeechEngine::InitResult init = m_engine->Initialise();
        QVERIFY2(init.fatal.isEmpty(), qPrintable(init.fatal));
        // Greater than zero means at least one entry comes before this voice.
        QVERIFY(firstKind5(*m_engine) > 0);
    }

    void catalogueListsFliteFirst()
    {
        const VoiceCatalogue& c = m_engine->catalogue();
        // Stays -1 if every label is SAPI4, which the next check rejects; a match at 0 would mean
        // no SAPI4 entries and is rejected too.
        int firstKind5Position = -1;
        for (int i = 0; i < c.size(); ++i) {
            if (!IsSapi4Label(c.at(i).label)) {
                firstKind5Position = i;
                break;
            }
        }
        QVERIFY(firstKind5Position > 0);
        // Every label from the first non-SAPI4 one onwards must be SAPI5, so the SAPI4 entries
        // form one leading block.
        for (int i = firstKind5Position; i < c.size(); ++i)
            QVERIFY2(c.at(i).label.endsWith(QStringLiteral(" (SAPI5)")), qPrintable(c.at(i).label));
        QCOMPARE(c.first().label, QStringLiteral("Kal (SAPI4)"));
        QVERIFY(std::any_of(c.begin(), c.begin() + firstKind5Position, [](const VoiceEntry& e) {
            return e.label.endsWith(QStringLiteral(" (Can only speak specific words!) (SAPI4)"));
        }));
    }

    // The eSpeak NG voices come in the order of their language files; the
    // list shows them by name so a voice can be found.
    void kind5VoicesAreSortedByLabel()
    {
        const VoiceCatalogue& c = m_engine->catalogue();
        QStringList kind5;
        for (const VoiceEntry& entry : c) {
            if (!IsSapi4Label(entry.label))
                kind5.append(entry.label);
        }
        QVERIFY(kind5.size() > 1);
        // Checks adjacent pairs only for "not less than the previous", so equal neighbouring
        // labels pass.
        for (int i = 1; i < kind5.size(); ++i)
            QVERIFY2(!VoiceLabelLess(kind5.at(i), kind5.at(i - 1)),
                     qPrintable(kind5.at(i - 1) + QStringLiteral(" before ") + kind5.at(i)));
    }

    void kind5Ranges()
    {
        QVERIFY(m_engine->SelectEngine(firstKind5(*m_engine), false).ok);
        QCOMPARE(m_engine->engineKind(), int(kEngineKind5));
        // The reads below expect speed 4 and volume 70 back, while pitch is reported disabled for
        // this kind.
        m_engine->ApplyProsody(0, 4, 70);
        const ProsodyState s = m_engine->ReadProsodyRanges();
        QVERIFY(!s.pitch.enabled);
        QCOMPARE(s.speed.minimum, -10);
        QCOMPARE(s.speed.maximum, 10);
        QCOMPARE(s.speed.position, 4);
        QCOMPARE(s.volume.position, 70);
        // Puts speed back to 0 and volume to 100 so later slots speak with these settings.
        m_engine->ApplyProsody(0, 0, 100);
    }

    void kind4RangesFoundByClamping()
    {
        // Entry 0 is the catalogue's first label, "Kal (SAPI4)".
        QVERIFY(m_engine->SelectEngine(0, false).ok);
        QCOMPARE(m_engine->engineKind(), int(kEngineKind4));
        const ProsodyState s = m_engine->ReadProsodyRanges();
        QVERIFY(s.pitch.enabled);
        QVERIFY(s.pitch.minimum < s.pitch.maximum);
        QVERIFY(s.pitch.position >= s.pitch.minimum && s.pitch.position <= s.pitch.maximum);
        QVERIFY(s.speed.enabled);
        QVERIFY(s.speed.minimum < s.speed.maximum);
        QCOMPARE(s.speed.minText, QString::number(s.speed.minimum));
        QCOMPARE(s.volume.minimum, 1);
        QCOMPARE(s.volume.position, 100);

        m_engine->SetVolume(50);
        // The raw engine volume after a setting of 50 must equal this fixed value, and
        // RefreshProsody must turn it back into 50.
        QCOMPARE(m_engine->sapi4().GetVolume().value_or(0), 0x7FFF7FFFu);
        QCOMPARE(m_engine->RefreshProsody(s).volume.position, 50);
        m_engine->ReleaseSapi4Engine();
    }

    void wordBoundaryOffsets_data()
    {
        QTest::addColumn<bool>("kind4");
        QTest::newRow("eSpeak NG") << false;
        // Entry 0 stands for Flite, and the fixed SAPI5 voice stands for eSpeak NG.
        QTest::newRow("Flite") << true;
    }
    void wordBoundaryOffsets()
    {
        QFETCH(bool, kind4);
        QVERIFY(m_engine->SelectEngine(kind4 ? 0 : firstKind5(*m_engine), false).ok);
        const QList<Word> words = speakAndCollect(*m_engine, QStringLiteral("abc def ghijk"));
        QCOMPARE(words.size(), 3);
        // In "abc def ghijk" the words start at 0, 4 and 8, and the last one has five letters.
        QCOMPARE(words.at(2).offset, 8);
        // Flite gives positions only; the engine layer measures the word.
        QCOMPARE(words.at(2).length, 5);
        m_engine->ReleaseSapi4Engine();
    }

    void selectingTheSameVoiceDoesNotInterrupt()
    {
        const int voice = firstKind5(*m_engine);
        QVERIFY(m_engine->SelectEngine(voice, false).ok);
        // Reselecting the voice that is already speaking must leave the reading running, so all
        // four words still arrive.
        const QList<Word> words = speakAndCollect(*m_engine, QStringLiteral("one two three four"), [&] {
            QVERIFY(m_engine->SelectEngine(voice, false).ok);
        });
        QCOMPARE(words.size(), 4);
    }

    void twoKind4ReadingsUseTwoEngines()
    {
        QList<quint32> keys;
        for (int reading = 0; reading < 2; ++reading) {
            QVERIFY(m_engine->SelectEngine(0, false).ok);
            // The key is recorded once per reading; two different keys show that the second
            // reading got a fresh engine after the release.
            keys << m_engine->sapi4().sinkKey();
            QCOMPARE(speakAndCollect(*m_engine, QStringLiteral("hello there")).size(), 2);
            m_engine->ReleaseSapi4Engine();
            QVERIFY(!m_engine->sapi4().hasEngine());
        }
        QVERIFY(keys.at(0) != keys.at(1));
    }

    // Pausing stops the audio, which the engine reports like an end; after
    // the resume the same reading goes on to its last word.
    void kind4PauseAndResumeContinue()
    {
        QVERIFY(m_engine->SelectEngine(0, false).ok);
        QObject context;
        int words = 0;
        QObject::connect(m_engine, &SpeechEvents::wordReached, &context, [&](int, int) {
            if (++words == 1) {
                m_engine->Pause();
                // The timer is owned by context, so it cannot fire after the slot returns.
                QTimer::singleShot(300, &context, [this] { m_engine->Resume(); });
            }
        });
        QSignalSpy finished(m_engine, &SpeechEvents::speechFinished);
        QVERIFY(m_engine->Speak(QStringLiteral("one two three four five")));
        QTRY_VERIFY_WITH_TIMEOUT(words == 5, 20000);
        // Two finishes are expected: one reported by the pause and one at the real end.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        m_engine->ReleaseSapi4Engine();
    }
};

// Runs the slots in declaration order without a GUI application, after initTestCase.
QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "tst_speechengine.moc"
