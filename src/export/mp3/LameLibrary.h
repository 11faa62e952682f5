#pragma once

#include <QString>
#include <lame/lame.h>

// libmp3lame reached through dlopen: a machine without it still runs the
// program, and the encoder reports the missing library instead.
namespace tw::mp3 {

inline const QString kLameLibraryName = QStringLiteral("libmp3lame.so.0");

struct LameApi
{
    decltype(&::get_lame_version) getVersion;
    decltype(&::lame_init) init;
    decltype(&::lame_set_in_samplerate) setInSamplerate;
    decltype(&::lame_set_out_samplerate) setOutSamplerate;
    decltype(&::lame_set_num_channels) setNumChannels;
    decltype(&::lame_set_mode) setMode;
    decltype(&::lame_set_brate) setBrate;
    decltype(&::lame_set_quality) setQuality;
    decltype(&::lame_set_error_protection) setErrorProtection;
    decltype(&::lame_set_copyright) setCopyright;
    decltype(&::lame_set_original) setOriginal;
    decltype(&::lame_set_extension) setExtension;
    decltype(&::lame_set_emphasis) setEmphasis;
    decltype(&::lame_set_strict_ISO) setStrictIso;
    decltype(&::lame_set_disable_reservoir) setDisableReservoir;
    decltype(&::lame_set_bWriteVbrTag) setWriteVbrTag;
    decltype(&::lame_set_VBR) setVbr;
    decltype(&::lame_set_VBR_q) setVbrQuality;
    decltype(&::lame_set_VBR_min_bitrate_kbps) setVbrMinBitrate;
    decltype(&::lame_init_params) initParams;
    decltype(&::lame_get_framesize) getFramesize;
    decltype(&::lame_get_encoder_padding) getEncoderPadding;
    decltype(&::lame_encode_buffer) encodeBuffer;
    decltype(&::lame_encode_buffer_interleaved) encodeBufferInterleaved;
    decltype(&::lame_encode_flush) encodeFlush;
    decltype(&::lame_mp3_tags_fid) writeTags;
    decltype(&::lame_close) close;
    // ID3v2 tags; null when the library lacks them (the MP3 is then
    // written without a tag).
    decltype(&::id3tag_init) id3Init = nullptr;
    decltype(&::id3tag_v2_only) id3V2Only = nullptr;
    decltype(&::id3tag_set_textinfo_utf16) id3SetTextUtf16 = nullptr;
    decltype(&::lame_get_id3v2_tag) id3GetV2Tag = nullptr;

    bool hasId3() const { return id3Init && id3V2Only && id3SetTextUtf16 && id3GetV2Tag; }
};

enum class LameLoad { Loaded, LibraryMissing, InterfaceMissing };

// Loads the library and looks up every entry point. A library that loaded
// completely stays loaded for the life of the process and later calls reuse
// it; one that lacks an entry point is unloaded again.
LameLoad loadLame(const QString& libraryName, const LameApi** api);

} // namespace tw::mp3
