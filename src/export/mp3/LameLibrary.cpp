/*
 * Loads libmp3lame at run time and fills a LameApi table with its entry points. loadLame caches
 * one table per library name in a process-wide hash guarded by a mutex. resolveAll decides whether
 * a library is usable: every encoding function is required, while the four ID3 functions are
 * optional.
 */
#include "export/mp3/LameLibrary.h"

#include <QFile>
#include <QHash>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace tw::mp3 {

namespace {

// Stores the looked-up symbol even when it is missing, so a failed lookup leaves the pointer null.
template <typename Pointer> bool resolve(void* handle, const char* name, Pointer* target)
{
    *target = reinterpret_cast<Pointer>(dlsym(handle, name));
    return *target != nullptr;
}

bool resolveAll(void* handle, LameApi* api)
{
    // ok &= evaluates every resolve call instead of stopping at the first missing symbol, so each
    // pointer in the table is assigned either way.
    bool ok = resolve(handle, "get_lame_version", &api->getVersion);
    ok &= resolve(handle, "lame_init", &api->init);
    ok &= resolve(handle, "lame_set_in_samplerate", &api->setInSamplerate);
    ok &= resolve(handle, "lame_set_out_samplerate", &api->setOutSamplerate);
    ok &= resolve(handle, "lame_set_num_channels", &api->setNumChannels);
    ok &= resolve(handle, "lame_set_mode", &api->setMode);
    ok &= resolve(handle, "lame_set_brate", &api->setBrate);
    ok &= resolve(handle, "lame_set_quality", &api->setQuality);
    ok &= resolve(handle, "lame_set_error_protection", &api->setErrorProtection);
    ok &= resolve(handle, "lame_set_copyright", &api->setCopyright);
    ok &= resolve(handle, "lame_set_original", &api->setOriginal);
    ok &= resolve(handle, "lame_set_extension", &api->setExtension);
    ok &= resolve(handle, "lame_set_emphasis", &api->setEmphasis);
    ok &= resolve(handle, "lame_set_strict_ISO", &api->setStrictIso);
    ok &= resolve(handle, "lame_set_disable_reservoir", &api->setDisableReservoir);
    ok &= resolve(handle, "lame_set_bWriteVbrTag", &api->setWriteVbrTag);
    ok &= resolve(handle, "lame_set_VBR", &api->setVbr);
    ok &= resolve(handle, "lame_set_VBR_q", &api->setVbrQuality);
    ok &= resolve(handle, "lame_set_VBR_min_bitrate_kbps", &api->setVbrMinBitrate);
    ok &= resolve(handle, "lame_init_params", &api->initParams);
    ok &= resolve(handle, "lame_get_framesize", &api->getFramesize);
    ok &= resolve(handle, "lame_get_encoder_padding", &api->getEncoderPadding);
    ok &= resolve(handle, "lame_encode_buffer", &api->encodeBuffer);
    ok &= resolve(handle, "lame_encode_buffer_interleaved", &api->encodeBufferInterleaved);
    ok &= resolve(handle, "lame_encode_flush", &api->encodeFlush);
    ok &= resolve(handle, "lame_mp3_tags_fid", &api->writeTags);
    ok &= resolve(handle, "lame_close", &api->close);
    // Optional: tagging is an extra, not a reason to refuse the library.
    resolve(handle, "id3tag_init", &api->id3Init);
    resolve(handle, "id3tag_v2_only", &api->id3V2Only);
    resolve(handle, "id3tag_set_textinfo_utf16", &api->id3SetTextUtf16);
    // Any optional pointer left null makes hasId3 false, which turns tagging off.
    resolve(handle, "lame_get_id3v2_tag", &api->id3GetV2Tag);
    return ok;
}

} // namespace

LameLoad loadLame(const QString& libraryName, const LameApi** api)
{
    // The band host and the command line may encode from more than one
    // place; the table of loaded libraries is shared.
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<LameApi>> loaded;
    // The lock covers both the lookup and the insert, so two callers asking for the same name
    // cannot load it twice.
    const std::lock_guard<std::mutex> lock(mutex);

    // A cached name returns the same table; its pointer stays valid because the static hash keeps
    // the shared_ptr for the life of the process. Lookup is by the exact name string.
    if (const auto found = loaded.constFind(libraryName); found != loaded.constEnd()) {
        *api = found->get();
        return LameLoad::Loaded;
    }
    // RTLD_NOW binds every symbol at load, and RTLD_LOCAL keeps the library's symbols out of the
    // global scope used for later lookups.
    void* handle = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_LOCAL);
    // Failures are not cached, so a later call with the same name tries to load again.
    if (!handle)
        return LameLoad::LibraryMissing;
    auto table = std::make_shared<LameApi>();
    if (!resolveAll(handle, table.get())) {
        // A library missing a required symbol is closed at once and its table discarded.
        dlclose(handle);
        return LameLoad::InterfaceMissing;
    }
    *api = table.get();
    loaded.insert(libraryName, std::move(table));
    return LameLoad::Loaded;
}

} // namespace tw::mp3
