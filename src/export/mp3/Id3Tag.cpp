/*
 * Builds an ID3v2 tag with LAME's tag writer and puts it in front of an existing MP3.
 * BuildId3v2Tag uses a short-lived LAME instance only to produce the tag bytes. PrependId3v2Tag
 * loads the library and builds the tag, then copies the tag followed by the old MP3 into a
 * QSaveFile that replaces the MP3 on commit.
 */
#include "export/mp3/Id3Tag.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

namespace tw::mp3 {

namespace {

constexpr qint64 kCopyBlock = 1 << 20;

// LAME wants UTF-16 text in host order that starts with a byte-order mark.
std::vector<unsigned short> withByteOrderMark(const QString& text)
{
    // The units are the mark, each UTF-16 code unit of the text (a surrogate pair stays two
    // units), then a terminating 0; hence the reserve of size plus 2.
    std::vector<unsigned short> units;
    units.reserve(size_t(text.size()) + 2);
    units.push_back(0xFEFF);
    for (QChar c : text)
        units.push_back(c.unicode());
    units.push_back(0);
    return units;
}

} // namespace

QByteArray BuildId3v2Tag(const LameApi& api, const QString& title, const QString& artist)
{
    if ((title.isEmpty() && artist.isEmpty()) || !api.hasId3())
        return {};
    // This instance only holds and renders the tag, and it is closed before returning.
    lame_t lame = api.init();
    if (!lame)
        return {};
    api.id3Init(lame);
    api.id3V2Only(lame);
    if (!title.isEmpty())
        api.id3SetTextUtf16(lame, "TIT2", withByteOrderMark(title).data());
    if (!artist.isEmpty())
        api.id3SetTextUtf16(lame, "TPE1", withByteOrderMark(artist).data());
    QByteArray tag;
    // A null buffer asks for the tag's size; the second call fills the buffer, and a different
    // count discards the tag.
    const size_t size = api.id3GetV2Tag(lame, nullptr, 0);
    if (size > 0) {
        tag.resize(qsizetype(size));
        if (api.id3GetV2Tag(lame, reinterpret_cast<unsigned char*>(tag.data()), size) != size)
            tag.clear();
    }
    api.close(lame);
    return tag;
}

bool PrependId3v2Tag(const QString& mp3Path, const QString& title, const QString& artist,
                     QString* error, const QString& libraryName)
{
    const LameApi* api = nullptr;
    if (title.isEmpty() && artist.isEmpty())
        return true;
    // A missing library, like absent texts or an empty tag, is not an error here: the MP3 simply
    // stays untagged.
    if (loadLame(libraryName, &api) != LameLoad::Loaded)
        return true; // the encoder has reported the library already
    const QByteArray tag = BuildId3v2Tag(*api, title, artist);
    if (tag.isEmpty())
        return true;
    QFile audio(mp3Path);
    if (!audio.open(QIODevice::ReadOnly)) {
        *error = audio.errorString();
        return false;
    }
    // QSaveFile writes to a separate file, so the original can still be read while the tagged copy
    // is built.
    QSaveFile tagged(mp3Path);
    if (!tagged.open(QIODevice::WriteOnly) || tagged.write(tag) != tag.size()) {
        *error = tagged.errorString();
        return false;
    }
    while (!audio.atEnd()) {
        const QByteArray block = audio.read(kCopyBlock);
        // An empty block before the end means a read failure; cancelWriting discards the partial
        // copy so the MP3 stays as it was.
        if (block.isEmpty() || tagged.write(block) != block.size()) {
            *error = block.isEmpty() ? audio.errorString() : tagged.errorString();
            tagged.cancelWriting();
            return false;
        }
    }
    // commit renames the finished copy over the MP3.
    if (!tagged.commit()) {
        *error = tagged.errorString();
        return false;
    }
    return true;
}

} // namespace tw::mp3
