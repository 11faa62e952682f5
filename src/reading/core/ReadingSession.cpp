/*
 * Keeps the shared reading flags in one private Flags value and changes them only through
 * transition(), which runs a change on the flags and emits changed() when the result differs from
 * before. Each public step is one such change. activity() turns the flags into one status. The
 * usual order is: request a document, clipboard text or alarm; startSpeaking; optionally pause and
 * resume; then finishSpeaking or stop. A conversion runs startConversion, handOverToFile,
 * endConversionWav, maybe startEncoding, then finishConversion. The engine-switch pair only
 * toggles its flag, and busy() does not look at it.
 */
#include "reading/core/ReadingSession.h"

namespace tw {

ReadingSession::ReadingSession(QObject* parent) : QObject(parent) {}

template <class Change> void ReadingSession::transition(Change change)
{
    // A full copy of the flags is compared afterwards with the defaulted operator==, clip text
    // included. A step that only writes values already held, such as a second resume(), emits
    // nothing.
    const Flags before = m_f;
    change(m_f);
    if (!(m_f == before))
        Q_EMIT changed();
}

ReadingActivity ReadingSession::activity() const
{
    // Conversion is reported only while nothing is speaking. Among the speaking states, pause
    // comes first: speaking, paused and readingClip together give Paused, not ReadingClipboard.
    if (!m_f.speaking)
        return m_f.toFile ? ReadingActivity::Converting : ReadingActivity::Idle;
    if (m_f.paused)
        return ReadingActivity::Paused;
    if (m_f.readingClip)
        return ReadingActivity::ReadingClipboard;
    if (m_f.speakingAlarm)
        return ReadingActivity::SpeakingAlarm;
    return ReadingActivity::Speaking;
}

void ReadingSession::chooseSpeakMode(int speakType)
{
    transition([&](Flags& f) { f.speakType = speakType; });
}

void ReadingSession::acceptClipboardText(const QString& text)
{
    transition([&](Flags& f) { f.clipText = text; });
}

void ReadingSession::requestDocumentReading()
{
    transition([](Flags& f) { f.readNextPending = true; });
}

void ReadingSession::chooseSpeakRange(int start, int end)
{
    transition([&](Flags& f) {
        f.speakStart = start;
        f.speakEnd = end;
    });
}

void ReadingSession::requestClipboardReading(const QString& text)
{
    // The range is the whole clipboard text, so a 12-character text gives 0..12 and progress is
    // measured against it.
    transition([&](Flags& f) {
        f.clipText = text;
        f.readingClip = true;
        f.speakStart = 0;
        f.speakEnd = static_cast<int>(text.size());
    });
}

void ReadingSession::requestAlarm(int length)
{
    transition([&](Flags& f) {
        f.speakingAlarm = true;
        f.speakStart = 0;
        f.speakEnd = length;
    });
}

void ReadingSession::startSpeaking(bool highlight)
{
    transition([&](Flags& f) {
        f.speaking = true;
        f.highlight = highlight;
    });
}

void ReadingSession::failToSpeak()
{
    // Speaking is left as it was, because startSpeaking is never reached when the engine refuses.
    // Only the clipboard and alarm markers are cleared.
    transition([](Flags& f) {
        f.readingClip = false;
        f.speakingAlarm = false;
    });
}

bool ReadingSession::pause()
{
    // When nothing is being spoken, this returns without calling transition, so no signal is sent.
    if (!m_f.speaking)
        return false;
    transition([](Flags& f) { f.paused = true; });
    return true;
}

void ReadingSession::resume()
{
    transition([](Flags& f) { f.paused = false; });
}

void ReadingSession::stop()
{
    // The speak mode, range, highlight choice and clip text survive a stop. Only the activity
    // flags are cleared.
    transition([](Flags& f) {
        f.speaking = false;
        f.paused = false;
        f.readingClip = false;
        f.speakingAlarm = false;
        f.readNextPending = false;
        // Cancellation is recorded only when a conversion was running, so a Stop during plain
        // reading leaves fileCancelled untouched.
        if (f.toFile) {
            f.toFile = false;
            f.fileCancelled = true;
        }
    });
}

void ReadingSession::finishSpeaking(bool lastDocument)
{
    transition([&](Flags& f) {
        // Paused is not cleared here; the caller in the controller returns early while paused.
        f.speaking = false;
        f.readingClip = false;
        f.speakingAlarm = false;
        // The pending read-next flag stays set for earlier tabs so the timer can go on to the next
        // document.
        if (lastDocument)
            f.readNextPending = false;
    });
}

void ReadingSession::startConversion(int textLength, bool highlight)
{
    transition([&](Flags& f) {
        // Each new conversion clears any earlier cancellation. Its range is 0..textLength, counted
        // the same way as the clipboard range.
        f.toFile = true;
        f.fileCancelled = false;
        f.highlight = highlight;
        f.speakStart = 0;
        f.speakEnd = textLength;
    });
}

void ReadingSession::handOverToFile()
{
    transition([](Flags& f) {
        f.speaking = false;
        f.readNextPending = false;
    });
}

void ReadingSession::endConversionWav()
{
    // fileCancelled is kept, so a Stop during the conversion is still visible to the steps that
    // follow.
    transition([](Flags& f) { f.toFile = false; });
}

void ReadingSession::startEncoding()
{
    // Sets toFile again after endConversionWav cleared it, so busy() is true while encoding.
    transition([](Flags& f) { f.toFile = true; });
}

void ReadingSession::finishConversion()
{
    transition([](Flags& f) {
        f.toFile = false;
        f.fileCancelled = false;
    });
}

void ReadingSession::startEngineSwitch()
{
    transition([](Flags& f) { f.switchingEngine = true; });
}

void ReadingSession::finishEngineSwitch()
{
    transition([](Flags& f) { f.switchingEngine = false; });
}

} // namespace tw
