#include "documents/rtf/RtfCodePages.h"

#include "platform/converters/TextDecoding.h"

#include <QHash>
#include <QStringDecoder>

#include <memory>

namespace tw::rtf {

namespace {

QByteArray DecoderName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1361: return "x-johab";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252; // Symbol: its glyphs have no better mapping here
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 1252 || codePage <= 0)
        return DecodeWindows1252(bytes);
    // Opening a converter costs far more than a short run of text, and a
    // document switches fonts often: keep one decoder per code page.
    thread_local QHash<int, std::shared_ptr<QStringDecoder>> decoders;
    if (decoders.size() > 64 && !decoders.contains(codePage))
        decoders.clear(); // a hostile file may name any number
    std::shared_ptr<QStringDecoder>& decoder = decoders[codePage];
    if (!decoder) {
        decoder = std::make_shared<QStringDecoder>(DecoderName(codePage).constData(),
                                                   QStringDecoder::Flag::Stateless);
    }
    if (!decoder->isValid())
        return DecodeWindows1252(bytes);
    QString text = decoder->decode(bytes);
    decoder->resetState();
    return text;
}

} // namespace tw::rtf
