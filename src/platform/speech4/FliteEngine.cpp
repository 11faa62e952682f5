/*
 * Runs speech synthesis on a worker thread that takes queued texts, writes their audio and markers
 * into the destination's AudioSink, and turns control tags into attribute changes. Every event is
 * packed into a 64-bit cookie that either rides a sink marker or is posted directly. Both paths
 * reach deliver() on the owning thread through queued calls on m_notifier, and there any event
 * whose epoch is not the current one is dropped. AudioReset advances the epoch and purges the sink
 * under m_mutex, the same lock the worker holds while it reads the sink's generation, so discarded
 * text can neither play nor report.
 */
#include "platform/speech4/FliteEngine.h"

#include "platform/audio/AudioDevice.h"
#include "platform/speech4/AudioSink.h"

#include <QMetaObject>
#include <algorithm>

namespace tw::speech4 {

namespace {

// Pause tags longer than a minute are cut to a minute.
constexpr quint32 kMaxPauseMs = 60000;

std::atomic<quint32>& nextSinkKey()
{
    // There is one counter for the whole process, starting at 1, so keys also differ from one
    // engine to another.
    static std::atomic<quint32> key{1};
    return key;
}

template <typename T> T clampTo(quint64 value, T low, T high)
{
    // The clamp is done in 64 bits before narrowing, so a tag value of 70000 for a quint16 pitch
    // with a range of, say, 50 to 400 gives 400 rather than wrapping.
    return static_cast<T>(std::clamp<quint64>(value, low, high));
}

} // namespace

// The worker's view of one text: audio and word markers into the sink,
// control tags into the engine's settings.
class FliteEngine::WorkerOutput final : public SynthesisOutput
{
public:
    WorkerOutput(FliteEngine& engine, const Job& job) : m_engine(engine), m_job(job) {}

    Prosody prosody() override { return m_engine.prosodyNow(); }

    bool audio(const std::vector<qint16>& samples, const std::vector<WordMark>& words) override
    {
        AudioSink* sink = m_engine.m_sink;
        // Word markers are placed relative to where this utterance's audio will start, and they
        // are added before the audio, so each comes due as the write passes its frame.
        const qint64 base = sink->writePosition();
        for (const WordMark& w : words) {
            const quint64 cookie =
                Pack({kEventWord, m_job.epoch, m_job.id, static_cast<quint32>(w.offset)});
            // The frame is queued for wordTimeStamp before the marker exists, so the entry is
            // already there when the marker is delivered.
            m_engine.queueWordFrame(cookie, base + w.frame);
            if (sink->addMarker(base + w.frame, cookie, m_job.generation) == kAudioPurged)
                return false;
        }
        // The samples are mono, so their count is the frame count.
        return write(samples.data(), static_cast<qsizetype>(samples.size()));
    }

    bool tag(const ControlTag& tag) override
    {
        switch (tag.kind) {
        case ControlTag::Pause:
            return silence(std::min(tag.value, kMaxPauseMs));
        case ControlTag::Mark:
            return mark(kEventBookMark, tag.value);
        case ControlTag::Reset:
            // Reset changes all three attributes, so one attribute event is marked for each of
            // them.
            m_engine.applyTag(tag);
            return mark(kEventAttribute, kAttributePitch) &&
                   mark(kEventAttribute, kAttributeSpeed) &&
                   mark(kEventAttribute, kAttributeVolume);
        default:
            // applyTag returns 0 when the voice lacks the attribute, and then no event is sent.
            if (const int attribute = m_engine.applyTag(tag))
                return mark(kEventAttribute, static_cast<quint32>(attribute));
            return true;
        }
    }

    bool cancelled() override { return m_engine.jobCancelled(m_job.epoch); }

    bool mark(EventKind kind, quint32 value = 0)
    {
        AudioSink* sink = m_engine.m_sink;
        // A marker at the current write position comes due once everything already written has
        // been consumed, which keeps events in order with the audio.
        return sink->addMarker(sink->writePosition(), Pack({kind, m_job.epoch, m_job.id, value}),
                               m_job.generation) != kAudioPurged;
    }

private:
    bool write(const qint16* samples, qsizetype frames)
    {
        // Each frame is two bytes, since the audio is 16-bit mono.
        return m_engine.m_sink->write(samples, frames * 2, m_job.generation) == kAudioOk;
    }

    bool silence(quint32 ms)
    {
        // Silence is written in blocks of a tenth of a second, with a check for cancellation
        // between blocks: 250 ms is kEngineSampleRate / 4 frames, which makes two full blocks and
        // a half one.
        const std::vector<qint16> block(kEngineSampleRate / 10, 0);
        qsizetype frames = qsizetype(ms) * kEngineSampleRate / 1000;
        while (frames > 0 && !cancelled()) {
            const qsizetype n = std::min<qsizetype>(frames, block.size());
            if (!write(block.data(), n))
                return false;
            frames -= n;
        }
        // A cancellation during the silence also stops the text.
        return !cancelled();
    }

    FliteEngine& m_engine;
    const Job& m_job;
};

quint64 FliteEngine::Pack(const Event& e)
{
    // The layout is 4 bits of kind, 12 of epoch, 16 of job and 32 of value, so kind 2, epoch 5,
    // job 3 and value 7 pack to 0x2005000300000007.
    return (quint64(e.kind) << 60) | (quint64(e.epoch & 0xFFF) << 48) | (quint64(e.job) << 32) |
           e.value;
}

FliteEngine::Event FliteEngine::Unpack(quint64 cookie)
{
    return {static_cast<EventKind>(cookie >> 60), static_cast<quint16>((cookie >> 48) & 0xFFF),
            static_cast<quint16>((cookie >> 32) & 0xFFFF), static_cast<quint32>(cookie)};
}

FliteEngine::FliteEngine(const FliteVoice& voice, std::shared_ptr<IAudioDest> destination)
    : m_voice(voice), m_destination(std::move(destination)), m_notifier(new QObject),
      m_target(std::make_shared<DeliveryTarget>()), m_alive(std::make_shared<bool>(true))
{
    // m_sink belongs to m_destination, which this engine holds for its whole life.
    m_sink = m_destination->Sink();
    m_pitch = voice.pitchDefault;
    m_speed = voice.speedDefault;
    // Queued deliveries hold m_target rather than the engine, so clearing its pointer in the
    // destructor makes late deliveries do nothing.
    m_target->engine = this;
}

FliteEngine::~FliteEngine()
{
    *m_alive = false;
    m_target->engine = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The jobs are dropped and the epoch advanced so that a worker in the middle of a text
        // finds itself cancelled.
        m_quit = true;
        m_jobs.clear();
        ++m_epoch;
        if (m_worker.joinable())
            m_sink->purge(); // wakes a worker blocked in a write
    }
    m_wake.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
        // The handler is detached only after the join, when no worker is left to add markers.
        m_sink->setMarkerHandler(nullptr);
    }
    m_notifier->deleteLater();
}

int FliteEngine::open(QString* errorText)
{
    // The sink is opened at the engine's fixed rate, in mono and 16-bit.
    if (m_sink->open(PcmFormat{kEngineSampleRate, 1, 16}, errorText) != kAudioOk)
        return kErrAudio;
    QObject* notifier = m_notifier;
    std::shared_ptr<DeliveryTarget> target = m_target;
    // The handler may run on any thread, so it only queues the cookie to the owning thread, where
    // deliver() runs.
    m_sink->setMarkerHandler([notifier, target](quint64 cookie) {
        QMetaObject::invokeMethod(
            notifier,
            [target, cookie] {
                if (target->engine)
                    target->engine->deliver(cookie);
            },
            Qt::QueuedConnection);
    });
    // The worker starts only after the sink is open and its handler is set.
    m_worker = std::thread([this] { runWorker(); });
    return kOk;
}

// ---- owning thread: central operations -------------------------------------

int FliteEngine::TextData(const QString& text, quint32 flags, ITTSBufNotifySink* bufferSink)
{
    Job job;
    // Job ids key m_buffers, which lets the events of a text find its buffer sink.
    job.id = ++m_nextJob;
    job.text = text;
    // NUL characters become spaces.
    job.text.replace(QChar(0), QLatin1Char(' '));
    job.tagged = flags & kTextDataTagged;
    m_buffers[job.id] = bufferSink;
    // The run counts as open from the first queued text, so a reset before any audio still sends
    // its stop.
    m_runOpen = true;
    {
        std::lock_guard lock(m_mutex);
        // The epoch is read under the lock that AudioReset changes it under, so a job is never
        // stamped with an epoch that has already been discarded.
        job.epoch = currentEpoch();
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
    return kOk;
}

int FliteEngine::Inject(const QString& tags)
{
    // These tags take effect at once rather than at a point in queued speech, and their events are
    // posted with job 0.
    const TaggedText parsed = ParseControlTags(tags);
    for (const ControlTag& tag : parsed.tags) {
        if (tag.kind == ControlTag::Reset) {
            applyTag(tag);
            post(kEventAttribute, 0, kAttributePitch);
            post(kEventAttribute, 0, kAttributeSpeed);
            post(kEventAttribute, 0, kAttributeVolume);
        } else if (const int attribute = applyTag(tag)) {
            post(kEventAttribute, 0, static_cast<quint32>(attribute));
        }
    }
    return kOk;
}

int FliteEngine::AudioPause()
{
    if (m_paused)
        return kOk;
    m_paused = true;
    m_sink->pause();
    // A pause stop is reported only while audio has started and the run is open, and AudioResume
    // sends its start only if this stop was sent, which keeps stops and starts paired.
    if (m_audioStarted && m_runOpen) {
        m_pauseStopSent = true;
        post(kEventPauseStop);
    }
    return kOk;
}

int FliteEngine::AudioResume()
{
    if (!m_paused)
        return kOk;
    m_paused = false;
    m_sink->resume();
    if (m_pauseStopSent) {
        m_pauseStopSent = false;
        post(kEventResumeStart);
    }
    return kOk;
}

int FliteEngine::AudioReset()
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.clear();
        ++m_epoch;
        m_sink->purge();
    }
    // Done events are posted after the epoch has advanced, so they carry the new epoch and pass
    // deliver()'s check; each one removes its buffer entry and calls TextDataDone.
    for (const auto& [id, sink] : m_buffers)
        post(kEventResetDone, id);
    if (m_runOpen || !m_buffers.empty())
        post(kEventResetStop);
    m_runOpen = false;
    m_audioStarted = false;
    m_pauseStopSent = false;
    return kOk;
}

int FliteEngine::Register(ITTSNotifySink* sink, quint32* key)
{
    if (!sink || !key)
        return kErrInvalidArg;
    *key = nextSinkKey()++;
    m_sinks[*key] = sink;
    return kOk;
}

int FliteEngine::UnRegister(quint32 key)
{
    return m_sinks.erase(key) ? kOk : kErrNotRegistered;
}

int FliteEngine::ModeGet(ModeInfo* mode)
{
    if (!mode)
        return kErrInvalidArg;
    *mode = m_voice.mode;
    return kOk;
}

// ---- attributes --------------------------------------------------------------

int FliteEngine::PitchGet(quint16* hertz)
{
    if (!(m_voice.mode.features & kFeaturePitch))
        return kErrNotSupported;
    if (!hertz)
        return kErrInvalidArg;
    *hertz = static_cast<quint16>(m_pitch.load());
    return kOk;
}

int FliteEngine::PitchSet(quint16 hertz)
{
    if (!(m_voice.mode.features & kFeaturePitch))
        return kErrNotSupported;
    m_pitch = clampTo<quint16>(hertz, m_voice.pitchMin, m_voice.pitchMax);
    return kOk;
}

int FliteEngine::SpeedGet(quint32* wordsPerMinute)
{
    if (!(m_voice.mode.features & kFeatureSpeed))
        return kErrNotSupported;
    if (!wordsPerMinute)
        return kErrInvalidArg;
    *wordsPerMinute = m_speed.load();
    return kOk;
}

int FliteEngine::SpeedSet(quint32 wordsPerMinute)
{
    if (!(m_voice.mode.features & kFeatureSpeed))
        return kErrNotSupported;
    m_speed = clampTo<quint32>(wordsPerMinute, m_voice.speedMin, m_voice.speedMax);
    return kOk;
}

int FliteEngine::VolumeGet(quint32* volume)
{
    if (!volume)
        return kErrInvalidArg;
    *volume = m_volume.load();
    return kOk;
}

int FliteEngine::VolumeSet(quint32 volume)
{
    // Every 32-bit value is two valid halves: nothing to clamp.
    m_volume = volume;
    return kOk;
}

int FliteEngine::applyTag(const ControlTag& tag)
{
    const bool pitch = m_voice.mode.features & kFeaturePitch;
    const bool speed = m_voice.mode.features & kFeatureSpeed;
    switch (tag.kind) {
    case ControlTag::Reset:
        m_pitch = m_voice.pitchDefault;
        m_speed = m_voice.speedDefault;
        // Reset sets the volume to full on both channels and returns the pitch attribute; callers
        // send the three attribute events for Reset themselves.
        m_volume = 0xFFFFFFFF;
        return kAttributePitch;
    case ControlTag::Speed:
        if (!speed)
            return 0;
        m_speed = clampTo<quint32>(tag.value, m_voice.speedMin, m_voice.speedMax);
        return kAttributeSpeed;
    case ControlTag::Pitch:
        if (!pitch)
            return 0;
        m_pitch = clampTo<quint16>(tag.value, m_voice.pitchMin, m_voice.pitchMax);
        return kAttributePitch;
    case ControlTag::Volume: {
        const quint32 half = std::min<quint32>(tag.value, 0xFFFF);
        m_volume = half | (half << 16);
        return kAttributeVolume;
    }
    default:
        return 0;
    }
}

Prosody FliteEngine::prosodyNow() const
{
    return {static_cast<quint16>(m_pitch.load()), m_speed.load(), m_volume.load()};
}

quint16 FliteEngine::currentEpoch() const
{
    // The epoch is cut to twelve bits to fit the cookie's epoch field.
    return static_cast<quint16>(m_epoch.load() & 0xFFF);
}

bool FliteEngine::jobCancelled(quint16 epoch) const
{
    std::lock_guard lock(m_mutex);
    // Quitting also counts as cancellation.
    return m_quit || epoch != currentEpoch();
}

// ---- worker thread -------------------------------------------------------------

void FliteEngine::runWorker()
{
    bool runActive = false;
    // 0xFFFF never equals a 12-bit epoch, so the first job always opens a run.
    quint16 runEpoch = 0xFFFF;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Read under the lock that AudioReset purges under, so a job
            // queued after a reset never carries the generation before it.
            job.generation = m_sink->generation();
        }
        // A job from a newer epoch comes after a reset that closed the run, so it opens a new run
        // with its own AudioStart.
        if (job.epoch != runEpoch) {
            runActive = false;
            runEpoch = job.epoch;
        }
        speakJob(job, &runActive);
    }
}

void FliteEngine::speakJob(const Job& job, bool* runActive)
{
    WorkerOutput output(*this, job);
    if (!*runActive) {
        // A failed mark means the sink was purged, and the job is then abandoned without further
        // events.
        if (!output.mark(kEventAudioStart))
            return;
        *runActive = true;
    }
    if (!output.mark(kEventTextStarted))
        return;
    if (!SynthesizeText(m_voice, job.text, job.tagged, output))
        return;
    if (!output.mark(kEventTextDone))
        return;
    std::lock_guard lock(m_mutex);
    // AudioStop is marked only when nothing else is queued for the current epoch, checked under
    // m_mutex; a text queued after the check finds the run closed and opens another.
    if (m_jobs.empty() && job.epoch == currentEpoch()) {
        output.mark(kEventAudioStop);
        *runActive = false;
    }
}

// ---- delivery on the owning thread ------------------------------------------

void FliteEngine::post(EventKind kind, quint16 job, quint32 value)
{
    // Posted events go straight to the owning thread without waiting for audio, stamped with the
    // current epoch.
    const quint64 cookie = Pack({kind, currentEpoch(), job, value});
    std::shared_ptr<DeliveryTarget> target = m_target;
    QMetaObject::invokeMethod(
        m_notifier,
        [target, cookie] {
            if (target->engine)
                target->engine->deliver(cookie);
        },
        Qt::QueuedConnection);
}

void FliteEngine::queueWordFrame(quint64 cookie, qint64 frame)
{
    std::lock_guard lock(m_wordFramesMutex);
    m_wordFrames.emplace_back(cookie, frame);
}

quint64 FliteEngine::wordTimeStamp(quint64 cookie)
{
    std::lock_guard lock(m_wordFramesMutex);
    // Markers come due in order; those of purged text never come.
    while (!m_wordFrames.empty()) {
        const auto [queued, frame] = m_wordFrames.front();
        m_wordFrames.pop_front();
        if (queued == cookie)
            return static_cast<quint64>(frame) * 1000 / kEngineSampleRate;
    }
    // When no entry matches and the queue runs empty, the time falls back to the played position.
    return timeStamp();
}

quint64 FliteEngine::timeStamp() const
{
    return static_cast<quint64>(m_sink->playedPosition()) * 1000 / kEngineSampleRate;
}

void FliteEngine::deliver(quint64 cookie)
{
    const Event e = Unpack(cookie);
    if (e.epoch != currentEpoch())
        return; // belongs to text that AudioReset discarded
    switch (e.kind) {
    case kEventAudioStart:
        m_runOpen = true;
        m_audioStarted = true;
        notifySinks(kEventAudioStart, 0);
        return;
    case kEventAudioStop:
        m_runOpen = false;
        m_audioStarted = false;
        notifySinks(kEventAudioStop, 0);
        return;
    case kEventPauseStop:
    // Pause and reset stops reach sinks as AudioStop but leave the run state alone, and the resume
    // start likewise reaches them as AudioStart.
    case kEventResetStop:
        notifySinks(kEventAudioStop, 0);
        return;
    case kEventResumeStart:
        notifySinks(kEventAudioStart, 0);
        return;
    case kEventAttribute:
        notifySinks(kEventAttribute, e.value);
        return;
    case kEventTextStarted:
    case kEventWord:
    case kEventBookMark: {
        const auto it = m_buffers.find(e.job);
        // Done events erase buffer entries, so any later event of the same text is ignored.
        if (it == m_buffers.end() || !it->second)
            return;
        if (e.kind == kEventTextStarted)
            it->second->TextDataStarted(timeStamp());
        else if (e.kind == kEventWord)
            it->second->WordPosition(wordTimeStamp(cookie), e.value);
        else
            it->second->BookMark(timeStamp(), e.value);
        return;
    }
    case kEventTextDone:
    case kEventResetDone: {
        const auto it = m_buffers.find(e.job);
        if (it == m_buffers.end())
            return;
        ITTSBufNotifySink* sink = it->second;
        // The entry is erased before the sink is called, so a call back into the engine does not
        // find it again.
        m_buffers.erase(it);
        if (sink)
            sink->TextDataDone(timeStamp(), 0);
        return;
    }
    }
}

void FliteEngine::notifySinks(EventKind kind, quint32 value)
{
    // A sink may unregister others or release this engine from its call.
    const std::shared_ptr<bool> alive = m_alive;
    // Every sink gets the same stamp.
    const quint64 stamp = timeStamp();
    // The keys are copied first and each is looked up again, because a sink may unregister others
    // during the loop; the alive flag ends the loop if a sink released the engine.
    std::vector<quint32> keys;
    for (const auto& entry : m_sinks)
        keys.push_back(entry.first);
    for (quint32 key : keys) {
        if (!*alive)
            return;
        const auto it = m_sinks.find(key);
        if (it == m_sinks.end())
            continue;
        ITTSNotifySink* sink = it->second;
        if (kind == kEventAudioStart)
            sink->AudioStart(stamp);
        else if (kind == kEventAudioStop)
            sink->AudioStop(stamp);
        else
            sink->AttribChanged(static_cast<int>(value));
    }
}

} // namespace tw::speech4
