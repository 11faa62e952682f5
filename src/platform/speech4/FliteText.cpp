/*
 * Turns a UTF-16 text into the mostly ASCII bytes Flite reads and records, for every byte, the
 * UTF-16 offset of the character it came from. MapTextForFlite copies printable ASCII straight
 * across and sends every other code point through bytesFor and asciiFold. breakLongRuns then
 * splits over-long words. The offsets are kept in a ByteSourceMap that stores runs instead of one
 * number per byte, and FliteText::toSource reads them back.
 */
#include "platform/speech4/FliteText.h"

#include <QString>
#include <algorithm>
#include <utility>

namespace tw::speech4 {

namespace {

// Letters with no ASCII decomposition that still have a usual spelling.
const char* spelledLetter(char32_t c)
{
    switch (c) {
    case U'ß':
        return "ss";
    case U'æ':
        return "ae";
    case U'Æ':
        return "AE";
    case U'œ':
        return "oe";
    case U'Œ':
        return "OE";
    case U'ø':
        return "o";
    case U'Ø':
        return "O";
    case U'ð':
        return "d";
    case U'Ð':
        return "D";
    case U'đ':
        return "d";
    case U'Đ':
        return "D";
    case U'ł':
        return "l";
    case U'Ł':
        return "L";
    case U'þ':
        return "th";
    case U'Þ':
        return "Th";
    case U'ı':
        return "i";
    default:
        return nullptr;
    }
}

// Maps typographic marks to one ASCII string, and the whole range 0x2000..0x200B to a space; null
// means the character is left to the later folding steps.
const char* punctuation(char32_t c)
{
    switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x02BC:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x00AB:
    case 0x00BB:
        return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    case 0x2026:
        return "...";
    case 0x00A0:
    case 0x2007:
    case 0x202F:
    case 0x3000:
    case 0x2028:
    case 0x2029:
    case 0xFEFF:
        return " ";
    default:
        if (c >= 0x2000 && c <= 0x200B)
            return " ";
        return nullptr;
    }
}

// The two tables win over compatibility decomposition (NFKD). After that, ASCII parts are kept and
// non-spacing marks dropped, so é (e plus a combining accent) yields "e". Any other non-ASCII part
// sends the character through unchanged as UTF-8.
QByteArray asciiFold(char32_t c)
{
    if (const char* p = punctuation(c))
        return QByteArray(p);
    if (const char* s = spelledLetter(c))
        return QByteArray(s);
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QByteArray ascii;
    bool marksOnly = true;
    for (QChar d : decomposed) {
        const bool mark = d.category() == QChar::Mark_NonSpacing;
        marksOnly = marksOnly && mark;
        if (d.unicode() < 0x80)
            ascii.append(static_cast<char>(d.unicode()));
        else if (!mark)
            return QString::fromUcs4(&c, 1).toUtf8();
    }
    // A combining accent after its letter adds nothing Flite could say.
    if (marksOnly)
        return QByteArray();
    return ascii.isEmpty() ? QString::fromUcs4(&c, 1).toUtf8() : ascii;
}

// Newline, tab and carriage return survive as white space Flite splits on; any other control, NUL
// and DEL included, becomes a space so it still separates words.
QByteArray bytesFor(char32_t c)
{
    if (c < 0x20 || c == 0x7F)
        return (c == '\n' || c == '\t' || c == '\r') ? QByteArray(1, static_cast<char>(c))
                                                     : QByteArray(" ");
    if (c < 0x80)
        return QByteArray(1, static_cast<char>(c));
    return asciiFold(c);
}

bool isSpaceByte(char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

bool isContinuationByte(char b)
{
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// Flite spells a word it cannot pronounce letter by letter, all in one
// utterance: a 20 KB run without a space took minutes before the first
// sound, and could not be stopped. Runs longer than this are cut by a space
// (at a character boundary) into words of their own.
constexpr int kMaxRunBytes = 40;

// A first pass only looks for an over-long run, so most texts keep their buffers untouched.
// Example: 45 letters in a row reach a run of 40 before the 41st byte, a space goes there, and the
// result is 40 letters, a space and 5 letters.
void breakLongRuns(FliteText& t)
{
    int run = 0;
    bool needed = false;
    for (char b : std::as_const(t.bytes)) {
        run = isSpaceByte(b) ? 0 : run + 1;
        if (run > kMaxRunBytes) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return;
    QByteArray bytes;
    ByteSourceMap offsets;
    bytes.reserve(t.bytes.size() + t.bytes.size() / kMaxRunBytes + 1);
    run = 0;
    for (qsizetype p = 0; p < t.bytes.size(); ++p) {
        const char b = t.bytes[p];
        if (isSpaceByte(b)) {
            run = 0;
        } else {
            // The cut waits past UTF-8 continuation bytes, so no character is split and a run may
            // go a few bytes over. The inserted space takes the offset of the character that
            // starts the new word.
            if (run >= kMaxRunBytes && !isContinuationByte(b)) {
                bytes.append(' ');
                offsets.push_back(t.sourceOffset[static_cast<size_t>(p)]);
                run = 0;
            }
            ++run;
        }
        bytes.append(b);
        offsets.push_back(t.sourceOffset[static_cast<size_t>(p)]);
    }
    offsets.push_back(t.sourceOffset.back());
    t.bytes = std::move(bytes);
    t.sourceOffset = std::move(offsets);
}

} // namespace

// Sources 5, 6, 7, 7, 7 give a run at byte 0 that turns counting when 6 follows 5 and takes 7 as 5
// + 2. The next 7 breaks the count and opens a one-character run at byte 3, which also takes the
// last 7.
void ByteSourceMap::push_back(qsizetype source)
{
    const size_t byte = m_size++;
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        const size_t into = byte - last.firstByte;
        if (last.counting ? source == last.source + qsizetype(into) : source == last.source)
            return;
        // A run of one byte so far may still turn out to count.
        if (!last.counting && into == 1 && source == last.source + 1) {
            last.counting = true;
            return;
        }
    }
    m_runs.push_back({byte, source, false});
}

// Needs at least one byte pushed. The first run starts at byte 0, so std::prev always lands on the
// run that holds the byte. Indices past size() are not checked here; toSource clamps them first.
qsizetype ByteSourceMap::operator[](size_t byteIndex) const
{
    // The last run starting at or before the byte.
    const auto after = std::upper_bound(
        m_runs.begin(), m_runs.end(), byteIndex,
        [](size_t byte, const Run& run) { return byte < run.firstByte; });
    const Run& run = *std::prev(after);
    return run.counting ? run.source + qsizetype(byteIndex - run.firstByte) : run.source;
}

// An index before the start maps to the first entry, and one past the end maps to the end-of-text
// entry.
qsizetype FliteText::toSource(qsizetype byteIndex) const
{
    if (sourceOffset.empty())
        return 0;
    if (byteIndex < 0)
        return sourceOffset.front();
    if (byteIndex >= static_cast<qsizetype>(sourceOffset.size()))
        return sourceOffset.back();
    return sourceOffset[static_cast<size_t>(byteIndex)];
}

FliteText MapTextForFlite(QStringView text)
{
    FliteText out;
    out.bytes.reserve(text.size() + 1); // and the line break the synthesiser adds
    qsizetype i = 0;
    while (i < text.size()) {
        // Runs of printable ASCII, the common case, go across in one piece.
        qsizetype run = i;
        while (run < text.size() && text[run].unicode() >= 0x20 && text[run].unicode() < 0x7F)
            ++run;
        if (run > i) {
            const qsizetype start = out.bytes.size();
            out.bytes.resize(start + (run - i));
            char* to = out.bytes.data() + start;
            for (qsizetype k = i; k < run; ++k) {
                *to++ = static_cast<char>(text[k].unicode());
                out.sourceOffset.push_back(k);
            }
            i = run;
            continue;
        }
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        // Both units of a valid pair are one code point, and all its bytes map to the offset of
        // the high half.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        } else if (text[i].isSurrogate()) {
            c = U' '; // a lone half of a pair is not a character
        }
        const QByteArray bytes = bytesFor(c);
        out.bytes.append(bytes);
        // An empty fold, such as a lone combining mark, adds neither bytes nor entries.
        for (qsizetype k = 0; k < bytes.size(); ++k)
            out.sourceOffset.push_back(i);
        i += units;
    }
    // This end entry maps a position just past the last byte to text.size(). It must exist before
    // breakLongRuns, which copies it across separately.
    out.sourceOffset.push_back(text.size());
    breakLongRuns(out);
    return out;
}

} // namespace tw::speech4
