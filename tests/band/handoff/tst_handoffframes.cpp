// The frame reader and the output record: the two readers of what a peer
// sends over the hand-off socket.

#include "band/handoff/FrameReader.h"
#include "band/handoff/OutputRecord.h"

#include <QTest>
#include <QtEndian>

using namespace tw::handoff;

namespace {

// Builds a bare header of three little-endian 32-bit words (length, message, code) with no
// payload. The length counts the header too: in badLengths, the header plus 101 bytes is one over
// a 100-byte limit.
QByteArray rawHeader(quint32 length, quint32 message = WM_COPYDATA, quint32 code = 0)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian<quint32>(length, bytes.data());
    qToLittleEndian<quint32>(message, bytes.data() + 4);
    qToLittleEndian<quint32>(code, bytes.data() + 8);
    return bytes;
}

} // namespace

class tst_HandoffFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesSurviveAnySplit();
    void badLengths_data();
    void badLengths();
    void truncatedFrameWaits();
    void textStopsAtZeroByte();
    void outputRecordRoundTrip();
    void parseOutputRecord_data();
    void parseOutputRecord();
};

// Encodes four frames into one stream and feeds it in chunks of 1, 3, 7, 12 and 1000 bytes, and
// then whole. Every split must yield the same frames and leave no bytes pending.
void tst_HandoffFrames::framesSurviveAnySplit()
{
    // Multibyte UTF-8, a character outside the BMP and CR LF check that text() decodes the payload
    // back unchanged.
    const QString unicode = QStringLiteral("Grüße \u4e2d\u6587 \U0001F600\r\nline two");
    // The list includes an empty payload and a 3000-byte one that spans many chunks.
    QList<Frame> sent = {Frame::copyData(CD_NEW_DOCUMENT, unicode),
                         Frame::privateMessage(WM_BAND_PAUSE), Frame::copyData(CD_SET_OUTPUT, {}),
                         Frame::copyData(CD_SPEAK_TEXT, QString(3000, QLatin1Char('x')))};
    QByteArray stream;
    for (const Frame& f : sent)
        stream += encodeFrame(f);
    for (int chunk : {1, 3, 7, 12, 1000, int(stream.size())}) {
        FrameReader reader(kMaxRequestPayload);
        QList<Frame> got;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            Frame f;
            // One append can complete several frames, so each is drained until next stops
            // returning FrameReady.
            while (reader.next(&f) == FrameReader::Status::FrameReady)
                got.append(f);
        }
        QCOMPARE(got.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(got[i].message, sent[i].message);
            QCOMPARE(got[i].code, sent[i].code);
            QCOMPARE(got[i].payload, sent[i].payload);
        }
        QCOMPARE(got[0].text(), unicode);
        QCOMPARE(reader.pending(), 0);
    }
}

// Each row is a header whose length cannot be valid under the given limit. For the junk row, its
// first four bytes are read as the length.
void tst_HandoffFrames::badLengths_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("limit");
    QTest::newRow("0xFFFFFFFF") << rawHeader(0xFFFFFFFFu) << kMaxRequestPayload;
    QTest::newRow("one over the limit") << rawHeader(quint32(kHeaderBytes + 100 + 1)) << qsizetype(100);
    QTest::newRow("64 MiB + 1 on the request side")
        << rawHeader(quint32(kHeaderBytes + kMaxRequestPayload + 1)) << kMaxRequestPayload;
    QTest::newRow("zero") << rawHeader(0) << kMaxRequestPayload;
    // A length of 7 is shorter than the header itself.
    QTest::newRow("shorter than the header") << rawHeader(7) << kMaxRequestPayload;
    QTest::newRow("junk") << QByteArray("\xde\xad\xbe\xef junk that is no frame")
                          << kMaxReplyPayload;
}

// The body of a frame that is too long is never waited for or read.
void tst_HandoffFrames::badLengths()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, limit);
    FrameReader reader(limit);
    reader.append(bytes);
    Frame f;
    QCOMPARE(reader.next(&f), FrameReader::Status::Malformed);
    // Once malformed, the reader stays so. A valid frame appended afterwards is not read.
    reader.append(encodeFrame(Frame::handled()));
    QCOMPARE(reader.next(&f), FrameReader::Status::Malformed);
    // Nothing is pending after the append, so a malformed reader discards what it is given.
    QCOMPARE(reader.pending(), 0);
}

void tst_HandoffFrames::truncatedFrameWaits()
{
    const QByteArray whole = encodeFrame(Frame::copyData(CD_SET_VOICE, QStringLiteral("kal (SAPI4)")));
    FrameReader reader(kMaxReplyPayload);
    Frame f;
    reader.append(whole.left(whole.size() - 1));
    // One byte short of the whole frame gives NeedMore rather than Malformed, and the final byte
    // completes it.
    QCOMPARE(reader.next(&f), FrameReader::Status::NeedMore);
    reader.append(whole.right(1));
    QCOMPARE(reader.next(&f), FrameReader::Status::FrameReady);
    QCOMPARE(f.text(), QStringLiteral("kal (SAPI4)"));
    // Exactly at the limit is still a frame.
    FrameReader exact(4);
    exact.append(encodeFrame(Frame{WM_COPYDATA, 1, "abcd"}));
    QCOMPARE(exact.next(&f), FrameReader::Status::FrameReady);
}

void tst_HandoffFrames::textStopsAtZeroByte()
{
    Frame f{WM_COPYDATA, CD_VOICE_REPLY, QByteArray("voice\0rest", 10)};
    // text() decodes up to the first zero byte, so the 10-byte payload yields "voice".
    QCOMPARE(f.text(), QStringLiteral("voice"));
    QCOMPARE(Frame{}.text(), QString());
}

// The format writes the six numbers and then the folder, each followed by a semicolon. A default
// record writes 0, five -1s and an empty folder.
void tst_HandoffFrames::outputRecordRoundTrip()
{
    OutputRecord record;
    record.numbers = {1, 35, 7, 44100, 320, 1};
    record.folder = QStringLiteral("/home/u/Müsic");
    QCOMPARE(formatOutputRecord(record), QStringLiteral("1;35;7;44100;320;1;/home/u/Müsic;"));
    // Parsing with no defaults given must recover the record exactly.
    QCOMPARE(tw::handoff::parseOutputRecord(formatOutputRecord(record)).values, record);
    QCOMPARE(formatOutputRecord(OutputRecord{}), QStringLiteral("0;-1;-1;-1;-1;-1;;"));
}

// A field counts only when a semicolon ends it, and fields not found keep the defaults (7 and
// "def"). For example, "1;2" finds 1 field, and "1;2;3;4;5;6;/f" finds 6 with the folder left at
// "def".
void tst_HandoffFrames::parseOutputRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("folder");
    const QList<int> d{7, 7, 7, 7, 7, 7}; // the defaults given to the parser
    QTest::newRow("all fields") << "1;2;3;4;5;6;/f;" << 7 << QList<int>{1, 2, 3, 4, 5, 6} << "/f";
    QTest::newRow("negative numbers") << "-1;-22;-3;-4;-5;-6;;" << 7
                                      << QList<int>{-1, -22, -3, -4, -5, -6} << "";
    QTest::newRow("folder with a semicolon is cut")
        << "0;1;2;3;4;1;/a;b/c;" << 7 << QList<int>{0, 1, 2, 3, 4, 1} << "/a";
    QTest::newRow("empty record") << "" << 0 << d << "def";
    QTest::newRow("no separator at all") << "12" << 0 << d << "def";
    QTest::newRow("missing after format") << "1;2" << 1 << QList<int>{1, 7, 7, 7, 7, 7} << "def";
    QTest::newRow("missing after WAV") << "1;2;3" << 2 << QList<int>{1, 2, 7, 7, 7, 7} << "def";
    QTest::newRow("missing after Speed") << "1;2;3;4" << 3 << QList<int>{1, 2, 3, 7, 7, 7} << "def";
    QTest::newRow("missing after Freq") << "1;2;3;4;5" << 4 << QList<int>{1, 2, 3, 4, 7, 7} << "def";
    QTest::newRow("missing after Bitrate") << "1;2;3;4;5;6" << 5 << QList<int>{1, 2, 3, 4, 5, 7} << "def";
    QTest::newRow("missing after Channel") << "1;2;3;4;5;6;/f" << 6 << QList<int>{1, 2, 3, 4, 5, 6} << "def";
    // Numbers skip leading spaces and stop at the first non-digit ("  42abc" gives 42). No digits
    // at all gives 0, and values beyond 32 bits saturate to the int limits.
    QTest::newRow("no digits read as 0") << "x;;+;-;  42abc;9999999999;d;" << 7
                                         << QList<int>{0, 0, 0, 0, 42, 2147483647} << "d";
    QTest::newRow("below 32 bits saturates") << "-99999999999;0;0;0;0;0;;" << 7
                                             << QList<int>{int(-2147483647 - 1), 0, 0, 0, 0, 0} << "";
}

void tst_HandoffFrames::parseOutputRecord()
{
    QFETCH(QString, text);
    QFETCH(int, fields);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, folder);
    OutputRecord defaults;
    defaults.numbers = {7, 7, 7, 7, 7, 7};
    defaults.folder = QStringLiteral("def");
    // Qualified, because inside this slot the unqualified name would find the member function of
    // the same name first.
    const ParsedOutputRecord parsed = tw::handoff::parseOutputRecord(text, defaults);
    QCOMPARE(parsed.fieldsFound, fields);
    QCOMPARE(QList<int>(parsed.values.numbers.begin(), parsed.values.numbers.end()), numbers);
    QCOMPARE(parsed.values.folder, folder);
}

// Needs only a QCoreApplication, since no widgets are made.
QTEST_GUILESS_MAIN(tst_HandoffFrames)
#include "tst_handoffframes.moc"
