/*
 * Builds, once per process, the list of Flite voices offered as engine modes. registerVoices
 * initialises Flite and registers the kVoiceSpecs entries in order. It skips any voice that fails
 * to register and stops at kMaxModes. Each entry gets a name-derived ModeId and mode texts. Voices
 * without a clunit_db feature also get pitch, speed and any-word support, with ranges derived from
 * the voice's own defaults.
 */
#include "platform/speech4/FliteVoices.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>

extern "C" {
#include <cst_cg.h>
#include <flite.h>

// Registration functions of the linked voices; registerVoices calls each with a null voice
// directory.
cst_voice* register_cmu_us_kal(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_time_awb(const char* voxdir);
}

namespace tw::speech4 {

namespace {

// Limits as factors of the voice's own default: wide enough to be useful,
// narrow enough that LPC diphones and clustergen do not break up (an F0
// tracker shows every pitch voice following its target across this range;
// duration stretch beyond 2 or below 0.5 smears or clips the phones).
constexpr float kPitchLow = 0.65f;
constexpr float kPitchHigh = 1.7f;
constexpr float kSpeedLow = 0.5f;
constexpr float kSpeedHigh = 1.8f;

struct VoiceSpec
{
    // Also the input of modeIdFor, so changing it changes a voice's saved identifier.
    const char* fliteName;
    cst_voice* (*registerVoice)(const char*);
    const char* modeName;
    const char* speaker;
    quint16 gender;
    // Words per minute at duration stretch 1.0, measured on a read paragraph.
    float naturalWordsPerMinute;
};

// Listing order: the first mode is the one a new user hears, so the clearer
// 16 kHz recording of Kal comes before the 8 kHz one.
const VoiceSpec kVoiceSpecs[] = {
    {"kal16", register_cmu_us_kal16, "Adult Male, American English (Flite kal16)", "Kal",
     kGenderMale, 215.f},
    {"kal", register_cmu_us_kal, "Adult Male, American English (Flite kal, 8 kHz)", "Kal (8 kHz)",
     kGenderMale, 213.f},
    {"awb", register_cmu_us_awb, "Adult Male, Scottish English (Flite awb)", "Awb", kGenderMale,
     200.f},
    {"rms", register_cmu_us_rms, "Adult Male, American English (Flite rms)", "Rms", kGenderMale,
     174.f},
    {"slt", register_cmu_us_slt, "Adult Female, American English (Flite slt)", "Slt", kGenderFemale,
     200.f},
    {"awb_time", register_cmu_time_awb, "Talking Clock, Scottish English (Flite awb_time)", "Awb",
     kGenderMale, 0.f},
};

// Takes the first 16 bytes of a SHA-1 of a fixed prefix plus the voice name. It then sets the
// version and variant bits in the layout of a name-based (version 5) UUID.
ModeId modeIdFor(const char* fliteName)
{
    // Name-based, so a saved choice keeps meaning the same voice.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray("tellwick.speech4.flite/") + fliteName, QCryptographicHash::Sha1);
    ModeId id;
    std::copy_n(reinterpret_cast<const quint8*>(digest.constData()), id.bytes.size(),
                id.bytes.begin());
    id.bytes[6] = static_cast<quint8>((id.bytes[6] & 0x0F) | 0x50);
    id.bytes[8] = static_cast<quint8>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

quint16 roundHz(float hz)
{
    return static_cast<quint16>(std::lround(hz));
}

void setProsodyRanges(FliteVoice& v)
{
    cst_features* features = v.voice->features;
    float f0Mean = get_param_float(features, "int_f0_target_mean", 0.f);
    float f0Stddev = get_param_float(features, "int_f0_target_stddev", 0.f);
    if (feat_present(features, "cg_db")) {
        const cst_cg_db* db = val_cg_db(feat_val(features, "cg_db"));
        f0Mean = db->f0_mean;
        f0Stddev = db->f0_stddev;
        v.ownF0Contour = db->spamf0 != 0;
    }
    v.pitchDefault = roundHz(f0Mean);
    v.pitchMin = roundHz(f0Mean * kPitchLow);
    v.pitchMax = roundHz(f0Mean * kPitchHigh);
    v.f0StddevDefault = f0Stddev;

    const float stretch = get_param_float(features, "duration_stretch", 1.f);
    // The voice's own stretch shifts the default: 200 wpm at stretch 1.25 gives 160.
    v.speedDefault = static_cast<quint32>(std::lround(v.naturalWordsPerMinute / stretch));
    v.speedMin = static_cast<quint32>(std::lround(v.speedDefault * kSpeedLow));
    v.speedMax = static_cast<quint32>(std::lround(v.speedDefault * kSpeedHigh));
}

std::vector<FliteVoice> registerVoices()
{
    flite_init();
    std::vector<FliteVoice> voices;
    for (const VoiceSpec& spec : kVoiceSpecs) {
        if (static_cast<int>(voices.size()) >= kMaxModes)
            break;
        cst_voice* voice = spec.registerVoice(nullptr);
        if (!voice)
            continue;
        flite_add_voice(voice);

        FliteVoice v;
        v.fliteName = spec.fliteName;
        v.voice = voice;
        v.naturalWordsPerMinute = spec.naturalWordsPerMinute;
        v.limitedDomain = feat_present(voice->features, "clunit_db");
        v.mode.modeId = modeIdFor(spec.fliteName);
        v.mode.manufacturer = QStringLiteral("Carnegie Mellon University");
        v.mode.product = QStringLiteral("Flite");
        v.mode.modeName = QString::fromLatin1(spec.modeName);
        v.mode.speaker = QString::fromLatin1(spec.speaker);
        v.mode.style = QStringLiteral("Business");
        v.mode.language = QStringLiteral("en-US");
        v.mode.gender = spec.gender;
        v.mode.features = kFeatureVolume | kFeatureTagged | kFeatureWordPosition;
        // Limited-domain voices get only volume, tagged text and word positions, and their prosody
        // fields stay 0.
        if (!v.limitedDomain) {
            v.mode.features |= kFeatureAnyWord | kFeaturePitch | kFeatureSpeed;
            setProsodyRanges(v);
        }
        voices.push_back(v);
    }
    return voices;
}

} // namespace

// The function-local static is built once, on the first call, with thread-safe initialisation. The
// vector is const afterwards, so pointers from FindFliteVoice stay valid.
const std::vector<FliteVoice>& FliteVoices()
{
    static const std::vector<FliteVoice> voices = registerVoices();
    return voices;
}

const FliteVoice* FindFliteVoice(const ModeId& id)
{
    for (const FliteVoice& v : FliteVoices())
        if (v.mode.modeId == id)
            return &v;
    return nullptr;
}

bool ModeId::isNull() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](quint8 b) { return b == 0; });
}

// Prints the bytes in order as hex, grouped 8-4-4-4-12 inside braces.
QString ModeId::toString() const
{
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes.data()), 16).toHex();
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(QString::fromLatin1(hex.mid(0, 8)), QString::fromLatin1(hex.mid(8, 4)),
             QString::fromLatin1(hex.mid(12, 4)), QString::fromLatin1(hex.mid(16, 4)),
             QString::fromLatin1(hex.mid(20, 12)));
}

} // namespace tw::speech4
