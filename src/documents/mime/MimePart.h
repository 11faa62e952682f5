#pragma once

#include "documents/mime/MimeHeaderField.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

namespace tw::mime {

// Index into the media type table; the misspelt "vedio" is part of the
// table, so a real "video/..." part counts as "other".
enum MimeMediaType : int {
    MediaText = 0,
    MediaImage = 1,
    MediaAudio = 2,
    MediaVedio = 3,
    MediaApplication = 4,
    MediaMultipart = 5,
    MediaMessage = 6,
    MediaOther = 7,
};

// One part of an Internet message; the whole message is the top part. The
// reader's rules are simpler than the message standards on purpose: they
// decide which texts become documents.
class MimePart
{
public:
    MimePart() = default;
    MimePart(const MimePart&) = delete;
    MimePart& operator=(const MimePart&) = delete;
    virtual ~MimePart() = default;

    // Parses [buffer, buffer + length). Returns the bytes consumed (at
    // least 1) on success, 0 when the header cannot be read, a negative
    // number when a child part failed. Never reads outside the range.
    qsizetype Load(const char* buffer, qsizetype length);
    qsizetype Load(const QByteArray& bytes) { return Load(bytes.constData(), bytes.size()); }

    int GetMediaType() const;
    const MimeHeaderField* FindField(const QByteArray& name) const;
    QByteArray GetParameter(const QByteArray& fieldName, const QByteArray& parameterName) const;
    // Decoded content without the zero byte that follows it.
    const QByteArray& GetContent() const { return m_content; }
    // Appends the leaf parts in document order; returns how many.
    int CollectLeaves(QList<const MimePart*>& leaves) const;

    const std::vector<MimeHeaderField>& header() const { return m_header; }
    const std::vector<std::unique_ptr<MimePart>>& children() const { return m_children; }

    // Multiparts nested deeper than this are not split into parts, so a
    // hostile message cannot exhaust the stack.
    static constexpr int kMaxNestingDepth = 64;
    // Fields past this many in one header are read over but not kept: a
    // real header has dozens, and a hostile one of millions of short lines
    // would otherwise take some thirty times the message's size.
    static constexpr int kMaxHeaderFields = 4096;
    // Whether a multipart of this tree lay past that depth (its parts were
    // not read).
    bool NestingLimitReached() const;

private:
    qsizetype LoadAtDepth(const char* buffer, qsizetype length, int depth);
    qsizetype LoadHeader(const char* buffer, qsizetype length);
    qsizetype LoadChildren(const char* buffer, qsizetype length, qsizetype searchFrom,
                           const QByteArray& delimiter, int depth);
    void DecodeContent(const char* data, qsizetype length);

    std::vector<MimeHeaderField> m_header;
    QByteArray m_content; // QByteArray keeps a zero byte after its data
    std::vector<std::unique_ptr<MimePart>> m_children;
    bool m_nestingCut = false;
};

} // namespace tw::mime
