#include "documents/rtf/RtfReader.h"

#include "documents/rtf/RtfCodePages.h"
#include "platform/converters/FileReading.h"
#include "platform/converters/ReadTextLines.h"
#include "platform/converters/TextDecoding.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tw::rtf {

namespace {

// Deeper groups share the state of the deepest one kept, so a file of
// nothing but '{' cannot make the stack grow with it.
constexpr int kMaxGroupDepth = 1024;
// A longer run of letters is ignored as a word, but its parameter is still consumed.
constexpr int kMaxWordLength = 32;
// Digits past the tenth are still read but no longer added, so the value cannot overflow qint64
// before it is clamped.
constexpr int kMaxParameterDigits = 10;
// Text bytes are decoded in pieces so the character limit is noticed soon.
constexpr qsizetype kPendingBytes = 4096;

// A destination set by a control word holds for the current group and the groups nested in it, and
// ends when that group closes.
enum class Destination {
    Text,      // its text is part of the document
    Skipped,   // holds no document text
    FontTable, // no text, but font numbers and their charsets
};

struct GroupState
{
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
    int codePage = kDefaultCodePage;
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool WordIs(QByteArrayView word, const char* name)
{
    return word == name;
}

bool IsSkippedDestination(QByteArrayView word)
{
    static const char* const kSkipped[] = {
        "author", "buptim", "colorschememapping", "colortbl", "comment", "creatim", "datastore",
        "doccomm", "docvar", "fldinst", "filetbl", "footer", "footerf", "footerl", "footerr",
        "footnote", "generator", "header", "headerf", "headerl", "headerr", "info", "keywords",
        "latentstyles", "listoverridetable", "listtable", "nonshppict", "objdata", "operator",
        "pgdsctbl", "pict", "printim", "private", "revtbl", "revtim", "rsidtbl", "stylesheet",
        "subject", "template", "themedata", "title", "userprops", "xmlnstbl",
    };
    return std::any_of(std::begin(kSkipped), std::end(kSkipped),
                       [word](const char* name) { return word == name; });
}

// The character a control word stands for, or 0.
char16_t SpecialCharacter(QByteArrayView word)
{
    struct Special
    {
        const char* word;
        char16_t character;
    };
    static const Special kSpecials[] = {
        {"par", u'\n'},       {"line", u'\n'},      {"sect", u'\n'},       {"page", u'\n'},
        {"row", u'\n'},       {"nestrow", u'\n'},   {"tab", u'\t'},        {"cell", u'\t'},
        {"nestcell", u'\t'},  {"emdash", 0x2014},   {"endash", 0x2013},    {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005},  {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},
        {"zwnj", 0x200C},     {"ltrmark", 0x200E},  {"rtlmark", 0x200F},
    };
    for (const Special& special : kSpecials) {
        if (word == special.word)
            return special.character;
    }
    return 0;
}

class RtfParser
{
public:
    RtfParser(const QByteArray& rtf, qsizetype maxChars)
        : m_data(rtf.constData()), m_length(rtf.size()), m_maxChars(maxChars)
    {
        // The base group is never popped, so state() always has an entry.
        m_groups.push_back(GroupState{});
    }

    QString run()
    {
        // full() counts only decoded text, and pending bytes are decoded in runs, so m_text can
        // pass the limit; it is cut back after the loop.
        while (m_pos < m_length && !full()) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                textByte(c);
                break;
            }
        }
        flushBytes();
        if (m_text.size() >= m_maxChars) {
            m_text.truncate(m_maxChars);
            // Half a character would not survive later conversions.
            if (!m_text.isEmpty() && m_text.back().isHighSurrogate())
                m_text.chop(1);
        }
        return std::move(m_text);
    }

private:
    GroupState& state() { return m_groups.back(); }
    bool full() const { return m_text.size() >= m_maxChars; }
    bool emitting() const { return m_groups.back().destination == Destination::Text; }

    void openGroup()
    {
        m_fallbackToSkip = 0;
        if (m_groups.size() >= kMaxGroupDepth) {
            // Past the limit only a count is kept; each matching '}' lowers that count before any
            // real pop, so the deeper groups share the deepest kept state.
            ++m_overflowDepth;
            return;
        }
        // Pending bytes are decoded before the state can change, so they use the code page they
        // were collected under.
        flushBytes();
        m_groups.push_back(m_groups.back());
    }

    void closeGroup()
    {
        m_fallbackToSkip = 0;
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return;
        }
        if (m_groups.size() > 1) { // an unbalanced '}' closes nothing
            // Flushed before the pop for the same reason as in openGroup.
            flushBytes();
            m_groups.pop_back();
        }
    }

    void textByte(char c)
    {
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        if (!emitting())
            return;
        // For example, bytes collected under 1252 followed by a \f that selects 932: the 1252 run
        // is decoded first and a new run begins.
        if (state().codePage != m_bytesCodePage || m_bytes.size() >= kPendingBytes) {
            flushBytes();
            m_bytesCodePage = state().codePage;
        }
        m_bytes.append(c);
    }

    void character(char16_t c)
    {
        if (!emitting())
            return;
        // Flushing first keeps the bytes collected before this character ahead of it in the text.
        flushBytes();
        m_text += QChar(c);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text += DecodeCodePage(m_bytes, m_bytesCodePage);
        m_bytes.clear();
    }

    void setCodePage(int codePage) { state().codePage = codePage; }

    void control()
    {
        if (m_pos >= m_length)
            return;
        // A backslash at the very end of the data is ignored.
        const char c = m_data[m_pos];
        if (IsLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        controlSymbol(c);
    }

    void controlSymbol(char c)
    {
        // \'hh skips the fallback check here because textByte applies it, so a whole \'hh counts
        // as one fallback character.
        if (c == '\'') {
            hexByte();
            return;
        }
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped backslashes and braces are ordinary text bytes.
            textByte(c);
            break;
        case '~':
            character(0x00A0);
            break;
        case '_':
            character(0x2011);
            break;
        case '\r':
        case '\n':
            character(u'\n');
            break;
        case '*':
            // \* marks the group as skipped whether or not the word after it is known.
            state().destination = Destination::Skipped;
            break;
        default: // \- optional hyphen, \: index entry, \| formula: no text
            break;
        }
    }

    void hexByte()
    {
        int value = 0;
        int digits = 0;
        // At most two hex digits are read: "\'4" followed by a non-hex character gives 0x04, and
        // no digit at all gives no byte.
        while (digits < 2 && m_pos < m_length) {
            const char h = m_data[m_pos];
            int digit = -1;
            if (IsDigit(h))
                digit = h - '0';
            else if (h >= 'a' && h <= 'f')
                digit = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                digit = h - 'A' + 10;
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++m_pos;
        }
        if (digits > 0)
            textByte(static_cast<char>(value));
    }

    void controlWord()
    {
        const qsizetype wordStart = m_pos;
        while (m_pos < m_length && IsLetter(m_data[m_pos]))
            ++m_pos;
        const qsizetype wordLength = m_pos - wordStart;

        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        // '-' counts as a sign only when a digit follows; otherwise it stays in place for the main
        // loop.
        if (m_pos < m_length && m_data[m_pos] == '-' && m_pos + 1 < m_length &&
            IsDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_length && IsDigit(m_data[m_pos])) {
            if (digits++ < kMaxParameterDigits)
                parameter = parameter * 10 + (m_data[m_pos] - '0');
            hasParameter = true;
            ++m_pos;
        }
        // A single space after a control word is its delimiter and belongs to it.
        if (m_pos < m_length && m_data[m_pos] == ' ')
            ++m_pos;
        if (negative)
            parameter = -parameter;
        // The parameter is clamped to the int range, so 12345678901 becomes 2147483647.
        const int value = int(std::clamp<qint64>(parameter, -2147483647, 2147483647));

        // The check comes after the parameter has been consumed, so its digits never turn into
        // text.
        if (wordLength > kMaxWordLength)
            return; // not a word of any RTF version
        const QByteArrayView word(m_data + wordStart, wordLength);

        // \bin is handled before the fallback count, so its bytes never count as fallback or text;
        // the skip stops at the end of the data.
        if (WordIs(word, "bin")) {
            // Binary data is skipped whole, wherever it is.
            const qsizetype skip = hasParameter && value > 0 ? value : 0;
            m_pos += std::min<qsizetype>(skip, m_length - m_pos);
            return;
        }
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        if (WordIs(word, "u") && hasParameter) {
            character(char16_t(value < 0 ? value + 65536 : value));
            // The count is set after the character, so the next N text bytes, symbols or words are
            // dropped as its fallback.
            m_fallbackToSkip = state().unicodeSkip;
            return;
        }
        applyWord(word, hasParameter, value);
    }

    void applyWord(QByteArrayView word, bool hasParameter, int value)
    {
        // Like every character() call, a special character adds text only inside a Text
        // destination.
        if (const char16_t special = SpecialCharacter(word)) {
            character(special);
            return;
        }
        if (WordIs(word, "uc")) {
            state().unicodeSkip = std::clamp(hasParameter ? value : 1, 0, 16);
        } else if (WordIs(word, "fonttbl")) {
            state().destination = Destination::FontTable;
        } else if (IsSkippedDestination(word)) {
            state().destination = Destination::Skipped;
        } else if (WordIs(word, "ansicpg") && hasParameter) {
            // The document code page becomes the current group's code page and also serves any
            // font that has no code page in the map.
            m_documentCodePage = value;
            setCodePage(value);
        } else if (WordIs(word, "mac")) {
            m_documentCodePage = 10000;
            setCodePage(10000);
        } else if (WordIs(word, "pc")) {
            m_documentCodePage = 437;
            setCodePage(437);
        } else if (WordIs(word, "pca")) {
            m_documentCodePage = 850;
            setCodePage(850);
        } else if (WordIs(word, "f") && hasParameter) {
            font(value);
        } else if (WordIs(word, "fcharset") && hasParameter) {
            fontCodePage(CodePageOfCharset(value));
        } else if (WordIs(word, "cpg") && hasParameter) {
            fontCodePage(value);
        }
    }

    void font(int number)
    {
        // Inside the font table, \fN begins a font definition; elsewhere it selects that font's
        // code page, or the document's code page when the font is unknown or its charset maps to
        // 0.
        if (state().destination == Destination::FontTable) {
            m_fontBeingDefined = number;
            return;
        }
        const int codePage = m_fontCodePages.value(number, 0);
        setCodePage(codePage > 0 ? codePage : m_documentCodePage);
    }

    void fontCodePage(int codePage)
    {
        // Recorded only inside the font table after a \fN; once the map holds 4096 fonts, no new
        // ones are added.
        if (state().destination == Destination::FontTable && m_fontBeingDefined >= 0 &&
            m_fontCodePages.size() < 4096)
            m_fontCodePages.insert(m_fontBeingDefined, codePage);
    }

    const char* m_data;
    qsizetype m_length;
    qsizetype m_maxChars;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    int m_overflowDepth = 0;
    int m_fallbackToSkip = 0;
    int m_documentCodePage = kDefaultCodePage;
    // Stays -1 until the first \f inside a font table and is not reset when the table closes.
    int m_fontBeingDefined = -1;
    QHash<int, int> m_fontCodePages;
    QByteArray m_bytes; // text bytes not yet decoded, all in one code page
    int m_bytesCodePage = kDefaultCodePage;
    QString m_text;
};

bool LooksLikeRtf(const QByteArray& data)
{
    qsizetype start = 0;
    // Spaces, CR, LF and tabs are skipped before checking for {\rtf.
    while (start < data.size() && (data[start] == ' ' || data[start] == '\r' ||
                                   data[start] == '\n' || data[start] == '\t'))
        ++start;
    return QByteArrayView(data).sliced(start).startsWith("{\\rtf");
}

} // namespace

QString RtfToText(const QByteArray& rtf, qsizetype maxChars)
{
    if (!LooksLikeRtf(rtf)) {
        // Data that is not RTF is decoded as text, its lines are joined and it is cut to maxChars;
        // a negative maxChars gives an empty string.
        QString text = JoinLines(DecodeText(rtf));
        text.truncate(std::max<qsizetype>(0, maxChars));
        return text;
    }
    // A negative maxChars is treated as 0 here as well.
    return RtfParser(rtf, std::max<qsizetype>(0, maxChars)).run();
}

ConversionResult RtfFileToText(const QString& path, qsizetype maxChars)
{
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok)
        return ConversionResult::failure(file.message);
    return ConversionResult::success(RtfToText(file.bytes, maxChars));
}

} // namespace tw::rtf
