#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw {

// One voice of the catalogue, shown one to one in the voice list.
struct VoiceEntry
{
    QString label;     // what the list shows; also the saved form of the choice
    QString token;     // kind-5 voices: the eSpeak NG voice identifier
    QByteArray modeId; // kind-4 voices: the 16-byte engine mode identifier
};

using VoiceCatalogue = QList<VoiceEntry>;

// Room in the kind-4 mode table; modes beyond it are not listed.
inline constexpr int kMaxSapi4Modes = 50;

QString Sapi5Label(const QString& description);
// anyWord: the mode can say any word (bit 0 of its features).
QString Sapi4Label(const QString& modeName, const QString& speakerName, bool anyWord);
// The order of the eSpeak NG voices in the list: by label, ignoring case.
// (The Flite modes keep their own order: the first is the one a new user
// hears, and a talking-clock voice must not take its place.)
bool VoiceLabelLess(const QString& a, const QString& b);
// The kind of a voice is decided from its label alone.
bool IsSapi4Label(const QString& label);
// Index of the entry whose label equals `saved` ignoring case; the first
// entry when `saved` is empty or matches none; -1 for an empty catalogue.
int FindSavedVoice(const VoiceCatalogue& catalogue, const QString& saved);

} // namespace tw
