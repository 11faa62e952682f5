#include "platform/speech4/FliteSynthesizer.h"

#include "platform/speech4/FliteText.h"
#include "platform/speech4/UtteranceStage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

extern "C" {
#include <cst_cg.h>
#include <cst_clunits.h>
#include <flite.h>
}

namespace tw::speech4 {

namespace {

// Flite's voices and lexicons are shared objects without locks of their own:
// one utterance at a time in the process.
std::mutex& fliteMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An utterance is cut after this many tokens even without punctuation, so a
// text with no sentence ends still starts speaking quickly (clustergen
// voices take about 6 ms a word).
constexpr int kMaxTokensPerUtterance = 30;
// The same for words Flite spells letter by letter: a letter is a word.
constexpr qsizetype kMaxBytesPerUtterance = 240;

// Called by the voices' wave synthesis for every chunk it makes; a stop
// ends a long utterance at once when the text was reset or the engine is
// going away, instead of finishing audio nobody will hear.
int stopWhenCancelled(const cst_wave*, int, int, int, cst_audio_streaming_info* asi)
{
    auto* output = static_cast<SynthesisOutput*>(asi->userdata);
    return output->cancelled() ? CST_AUDIO_STREAM_STOP : CST_AUDIO_STREAM_CONT;
}

void watchForCancel(cst_utterance* utt, SynthesisOutput& output)
{
    cst_audio_streaming_info* asi = new_audio_streaming_info();
    asi->asc = stopWhenCancelled;
    asi->userdata = &output;
    // Owned by the utterance from here on.
    feat_set(utt->features, "streaming_info", audio_streaming_info_val(asi));
}

bool wordInDomain(const cst_clunit_db* db, const char* word)
{
    // Unit types of a limited-domain voice are named phone_word.
    const size_t length = std::strlen(word);
    if (length == 0)
        return false;
    for (int i = 0; i < db->num_types; ++i) {
        const char* type = db->types[i].name;
        const size_t typeLength = std::strlen(type);
        if (typeLength > length && type[typeLength - length - 1] == '_' &&
            std::strcmp(type + typeLength - length, word) == 0)
            return true;
    }
    return false;
}

// Text analysis for a limited-domain voice: words outside its recordings
// are removed, so they are silent instead of stitched from stray units.
cst_utterance* limitedDomainTextAnalysis(cst_utterance* u)
{
    u = default_textanalysis(u);
    if (!u)
        return u;
    const cst_clunit_db* db = val_clunit_db(utt_feat_val(u, "clunit_db"));
    cst_item* word = relation_head(utt_relation(u, "Word"));
    while (word) {
        cst_item* next = item_next(word);
        if (!wordInDomain(db, item_feat_string(word, "name"))) {
            cst_item* inToken = item_as(word, "Token");
            delete_item(word);
            if (inToken)
                delete_item(inToken);
        }
        word = next;
    }
    return u;
}

// A writable copy of a clustergen database with its own F0 contour model
// switched off, so the voice follows the target mean like the others.
const cst_val* plainF0Database(const cst_voice* voice)
{
    static std::mutex mutex;
    // Never destroyed: a voice may use its copy until the very end, and the
    // copies stay reachable from here rather than leaking when a static
    // vector is taken down at exit.
    static auto& copies = *new std::vector<std::pair<const cst_voice*, cst_val*>>;
    std::lock_guard lock(mutex);
    for (const auto& [v, copy] : copies)
        if (v == voice)
            return copy;
    const cst_cg_db* original = val_cg_db(feat_val(voice->features, "cg_db"));
    auto* copy = static_cast<cst_cg_db*>(std::malloc(sizeof(cst_cg_db)));
    *copy = *original;
    copy->spamf0 = 0;
    // Kept for the life of the process: never freed by an utterance.
    cst_val* value = const_cast<cst_val*>(cg_db_val(copy));
    copies.emplace_back(voice, value);
    return value;
}

void setProsodyFeatures(cst_utterance* utt, const FliteVoice& voice, const Prosody& p)
{
    if (voice.mode.features & kFeaturePitch) {
        const float pitch = std::clamp(p.pitch, voice.pitchMin, voice.pitchMax);
        feat_set_float(utt->features, "int_f0_target_mean", pitch);
        feat_set_float(utt->features, "int_f0_target_stddev",
                       voice.f0StddevDefault * pitch / voice.pitchDefault);
        if (voice.ownF0Contour && p.pitch != voice.pitchDefault) {
            const cst_val* db = plainF0Database(voice.voice);
            val_inc_refcount(db);
            feat_set(utt->features, "cg_db", db);
        }
    }
    if (voice.mode.features & kFeatureSpeed) {
        const quint32 speed = std::clamp(p.speed, voice.speedMin, voice.speedMax);
        feat_set_float(utt->features, "duration_stretch",
                       voice.naturalWordsPerMinute / static_cast<float>(speed));
    }
    if (voice.limitedDomain)
        feat_set(utt->features, "textanalysis_func", uttfunc_val(limitedDomainTextAnalysis));
}

// Start of a token's first sounding word, in seconds from the utterance's
// start; negative when none of its words sounds.
float tokenStart(const cst_item* token)
{
    for (const cst_item* word = item_daughter(token); word; word = item_next(word)) {
        const cst_item* segment =
            path_to_item(word, "R:SylStructure.daughter1.daughter1.R:Segment");
        if (!segment)
            continue;
        const cst_item* before = item_prev(segment);
        return before ? item_feat_float(before, "end") : 0.f;
    }
    return -1.f;
}

struct PendingUtterance
{
    cst_utterance* utt = nullptr;
    cst_relation* tokens = nullptr;
    std::vector<qsizetype> offsets; // UTF-16 offset of each token
    qsizetype bytes = 0;

    void start()
    {
        utt = new_utterance();
        tokens = utt_relation_create(utt, "Token");
        offsets.clear();
        bytes = 0;
    }
    bool empty() const { return offsets.empty(); }
};

// Synthesises the pending utterance and queues its audio and words for the
// stage; false when the output stopped the text.
bool speakUtterance(const FliteVoice& voice, PendingUtterance& pending, SynthesisOutput& output,
                    UtteranceStage& stage)
{
    SpokenUtterance spoken;
    const Prosody prosody = output.prosody();
    spoken.volume = prosody.volume;
    {
        std::lock_guard lock(fliteMutex());
        cst_utterance* utt = pending.utt;
        pending.utt = nullptr;
        setProsodyFeatures(utt, voice, prosody);
        watchForCancel(utt, output);
        utt = flite_do_synth(utt, voice.voice, utt_synth_tokens);
        if (!utt)
            return !output.cancelled();
        const cst_wave* wave = utt_wave(utt);
        if (wave && wave->num_samples > 0) {
            spoken.samples.assign(wave->samples, wave->samples + wave->num_samples);
            spoken.sampleRate = wave->sample_rate;
            size_t index = 0;
            for (const cst_item* t = relation_head(utt_relation(utt, "Token"));
                 t && index < pending.offsets.size(); t = item_next(t), ++index) {
                const float start = tokenStart(t);
                if (start >= 0)
                    spoken.words.push_back({start, pending.offsets[index]});
            }
        }
        delete_utterance(utt);
    }
    if (spoken.samples.empty())
        return !output.cancelled();
    return stage.push(std::move(spoken));
}

cst_breakfunc breakFunctionOf(const cst_voice* voice)
{
    if (feat_present(voice->features, "utt_break"))
        return val_breakfunc(feat_val(voice->features, "utt_break"));
    return default_utt_break;
}

// A token stream over bytes that stay ours: Flite's string stream would
// copy a whole document first. Reads like the string stream: byte by byte
// up to the end or a zero byte.
int openBytes(cst_tokenstream*, const char*)
{
    return 1;
}

void closeBytes(cst_tokenstream*) {}

int bytesAtEnd(cst_tokenstream* ts)
{
    return ts->eof_flag;
}

qsizetype bytesSize(const cst_tokenstream* ts)
{
    return static_cast<const QByteArray*>(ts->streamtype_data)->size();
}

int seekBytes(cst_tokenstream* ts, int pos)
{
    ts->file_pos = static_cast<int>(std::clamp<qsizetype>(pos, 0, bytesSize(ts)));
    return ts->file_pos;
}

int tellBytes(cst_tokenstream* ts)
{
    return ts->file_pos;
}

int sizeOfBytes(cst_tokenstream* ts)
{
    return static_cast<int>(bytesSize(ts));
}

int nextByte(cst_tokenstream* ts)
{
    const auto* bytes = static_cast<const QByteArray*>(ts->streamtype_data);
    const char c = ts->file_pos < bytes->size() ? bytes->at(ts->file_pos) : '\0';
    if (c == '\0') {
        ts->eof_flag = 1;
    } else {
        ++ts->file_pos;
        if (c == '\n')
            ++ts->line_number;
    }
    ts->current_char = c;
    return c;
}

cst_tokenstream* OpenTokenStream(const QByteArray& bytes, const cst_features* features)
{
    // Offsets in the stream are ints.
    if (bytes.size() >= std::numeric_limits<int>::max())
        return nullptr;
    return ts_open_generic(nullptr, get_param_string(features, "text_whitespace", nullptr),
                           get_param_string(features, "text_singlecharsymbols", nullptr),
                           get_param_string(features, "text_prepunctuation", nullptr),
                           get_param_string(features, "text_postpunctuation", nullptr),
                           const_cast<QByteArray*>(&bytes), openBytes, closeBytes, bytesAtEnd,
                           seekBytes, tellBytes, sizeOfBytes, nextByte);
}

} // namespace

void ApplyVolume(std::vector<qint16>& samples, quint32 volume)
{
    const quint32 level = ((volume & 0xFFFF) + (volume >> 16)) / 2;
    if (level >= 0xFFFF)
        return;
    for (qint16& s : samples)
        s = static_cast<qint16>(static_cast<qint32>(s) * static_cast<qint32>(level) / 0xFFFF);
}

bool SynthesizeText(const FliteVoice& voice, const QString& text, bool tagged,
                    SynthesisOutput& output)
{
    TaggedText parsed = tagged ? ParseControlTags(text) : TaggedText{text, {}};
    FliteText mapped = MapTextForFlite(parsed.text);
    parsed.text = QString(); // a copy of the text when tags were taken out
    // Flite drops a last one-token utterance with nothing after it, and
    // miscounts the last token's position: a line break after the text
    // avoids both.
    mapped.bytes.append('\n');
    const std::vector<ControlTag>& tags = parsed.tags;

    const cst_features* features = voice.voice->features;
    cst_tokenstream* ts = OpenTokenStream(mapped.bytes, features);
    if (!ts)
        return true;
    const QByteArrayView input(mapped.bytes);
    const cst_breakfunc breaks = breakFunctionOf(voice.voice);

    PendingUtterance pending;
    pending.start();
    UtteranceStage stage(output);
    size_t nextTag = 0;
    qsizetype cursor = 0;
    bool going = true;
    while (going && !output.cancelled()) {
        const bool atEnd = ts_eof(ts);
        const char* token = atEnd ? "" : ts_get(ts);
        const bool emptyToken = token[0] == '\0';
        qsizetype source = -1;
        if (!emptyToken) {
            // Tokens come in text order; find this one's bytes after the last.
            const auto length = static_cast<qsizetype>(std::strlen(token));
            // Near the last one: a token not found verbatim must not make
            // every later search run to the end of a long document.
            const qsizetype window = std::min(input.size() - cursor, length + 4096);
            qsizetype at = input.sliced(cursor, window).indexOf(QByteArrayView(token, length));
            at = at < 0 ? cursor : cursor + at;
            cursor = std::min(at + length, input.size());
            // The word starts at its opening punctuation, so a quoted or
            // bracketed word is highlighted whole.
            const QByteArray before(ts->prepunctuation);
            if (!before.isEmpty() && at >= before.size() &&
                input.sliced(at - before.size(), before.size()) == before)
                at -= before.size();
            source = mapped.toSource(at);
        }
        const bool tagDue = nextTag < tags.size() && (emptyToken || tags[nextTag].offset <= source);
        if (!pending.empty() &&
            (emptyToken || tagDue ||
             static_cast<int>(pending.offsets.size()) >= kMaxTokensPerUtterance ||
             pending.bytes >= kMaxBytesPerUtterance || breaks(ts, token, pending.tokens))) {
            going = speakUtterance(voice, pending, output, stage);
            pending.start();
        }
        // A tag follows the audio before it, and may change the prosody of
        // the next utterance: the stage delivers everything first.
        while (going && nextTag < tags.size() && (emptyToken || tags[nextTag].offset <= source))
            going = stage.drain() && output.tag(tags[nextTag++]);
        if (emptyToken) {
            if (atEnd || ts_eof(ts))
                break;
            continue;
        }
        cst_item* item = relation_append(pending.tokens, nullptr);
        item_set_string(item, "name", token);
        item_set_string(item, "whitespace", ts->whitespace);
        item_set_string(item, "prepunctuation", ts->prepunctuation);
        item_set_string(item, "punc", ts->postpunctuation);
        pending.offsets.push_back(source);
        pending.bytes += static_cast<qsizetype>(std::strlen(token));
    }
    if (pending.utt)
        delete_utterance(pending.utt);
    ts_close(ts);
    going = going && stage.drain();
    return going && !output.cancelled();
}

} // namespace tw::speech4
