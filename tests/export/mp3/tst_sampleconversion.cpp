/*
 * Unit-tests the helpers beneath the encoder. conversionFor and convertChunk turn raw 8- or 16-bit
 * PCM bytes into the 16-bit samples passed to LAME, and readWavHeader accepts only a plain 44-byte
 * PCM header. le16 and u8 build sample byte strings, and makeHeader writes header fields at their
 * fixed offsets. The convert test also checks that convertedSampleCount agrees with what
 * convertChunk returns, and that nothing is written past the size it promises.
 */
#include "export/mp3/SampleConversion.h"
#include "export/mp3/WavHeader.h"

#include <QTest>
#include <QtEndian>

using namespace tw::mp3;

Q_DECLARE_METATYPE(tw::mp3::Conversion)
Q_DECLARE_METATYPE(tw::mp3::WavHeaderCheck)

namespace {

// Writes each sample little-endian, so the bytes match a WAV on any host.
QByteArray le16(std::initializer_list<qint16> samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        char two[2];
        qToLittleEndian(s, two);
        bytes.append(two, 2);
    }
    return bytes;
}

// 8-bit WAV samples are unsigned, with 128 as silence; values are taken modulo 256 through quint8.
QByteArray u8(std::initializer_list<int> samples)
{
    QByteArray bytes;
    for (int s : samples)
        bytes.append(char(quint8(s)));
    return bytes;
}

// Sets only the fields the parser checks. The RIFF size, byte rate, block align and data size stay
// zero, so a Canonical result must not depend on them.
QByteArray makeHeader(const char* riff, const char* wavefmt, quint32 fmtSize, quint16 tag,
                      quint16 channels, quint32 rate, quint16 bits, const char* data)
{
    QByteArray h(44, '\0');
    memcpy(h.data(), riff, 4);
    memcpy(h.data() + 8, wavefmt, 8);
    qToLittleEndian(fmtSize, h.data() + 16);
    qToLittleEndian(tag, h.data() + 20);
    qToLittleEndian(channels, h.data() + 22);
    qToLittleEndian(rate, h.data() + 24);
    qToLittleEndian(bits, h.data() + 34);
    memcpy(h.data() + 36, data, 4);
    return h;
}

} // namespace

class TestSampleConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every 8-bit case needs widening, so None appears only for 16-bit input whose channel count
    // already matches.
    void choice_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("stereoOut");
        QTest::addColumn<Conversion>("conversion");
        QTest::newRow("16 mono->mono") << 1 << 16 << false << Conversion::None;
        QTest::newRow("16 stereo->stereo") << 2 << 16 << true << Conversion::None;
        QTest::newRow("16 stereo->mono") << 2 << 16 << false << Conversion::Stereo16ToMono;
        QTest::newRow("16 mono->stereo") << 1 << 16 << true << Conversion::Mono16ToStereo;
        QTest::newRow("8 mono->mono") << 1 << 8 << false << Conversion::Mono8ToMono;
        QTest::newRow("8 stereo->mono") << 2 << 8 << false << Conversion::Stereo8ToMono;
        QTest::newRow("8 stereo->stereo") << 2 << 8 << true << Conversion::Stereo8ToStereo;
        QTest::newRow("8 mono->stereo") << 1 << 8 << true << Conversion::Mono8ToStereo;
    }
    void choice()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, stereoOut);
        QFETCH(Conversion, conversion);
        QCOMPARE(conversionFor(channels, bits, stereoOut), conversion);
    }

    void convert_data()
    {
        QTest::addColumn<Conversion>("conversion");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<qint16>>("expected");
        QTest::newRow("16-bit passes unchanged") << Conversion::None << le16({1, -2, 32767, -32768})
                                                 << QList<qint16>{1, -2, 32767, -32768};
        // Worked examples: (100 + 200) / 2 = 150; (-3 + 0) / 2 = -1.5, which becomes -2, not -1;
        // two samples of 32767 must average without overflowing.
        QTest::newRow("stereo frames average, rounding down")
            << Conversion::Stereo16ToMono << le16({100, 200, -3, 0, 32767, 32767, -32768, -32768})
            << QList<qint16>{150, -2, 32767, -32768};
        QTest::newRow("opposite channels cancel")
            << Conversion::Stereo16ToMono << le16({1000, -1000}) << QList<qint16>{0};
        QTest::newRow("a trailing half frame is left out")
            << Conversion::Stereo16ToMono << le16({10, 20, 30}) << QList<qint16>{15};
        QTest::newRow("mono doubled")
            << Conversion::Mono16ToStereo << le16({5, -7}) << QList<qint16>{5, 5, -7, -7};
        // Widening is (u - 128) * 256: 0 gives -32768, 128 gives 0, 255 gives 32512 and 129 gives
        // 256.
        QTest::newRow("8-bit mono widened") << Conversion::Mono8ToMono << u8({0, 128, 255, 129})
                                            << QList<qint16>{-32768, 0, 32512, 256};
        // 128 and 130 average to 129, which widens to 256; 0,0 and 255,255 stay at the extremes.
        QTest::newRow("8-bit stereo to mono")
            << Conversion::Stereo8ToMono << u8({0, 0, 255, 255, 128, 130})
            << QList<qint16>{-32768, 32512, 256};
        QTest::newRow("8-bit stereo widened")
            << Conversion::Stereo8ToStereo << u8({0, 255}) << QList<qint16>{-32768, 32512};
        // 192 widens to 64 * 256 = 16384, and each mono sample is written to both channels.
        QTest::newRow("8-bit mono to stereo") << Conversion::Mono8ToStereo << u8({0, 192})
                                              << QList<qint16>{-32768, -32768, 16384, 16384};
    }
    void convert()
    {
        QFETCH(Conversion, conversion);
        QFETCH(QByteArray, input);
        QFETCH(QList<qint16>, expected);
        const qsizetype items = input.size() / 2;
        // The buffer is over-allocated and filled with 0x5555, so the final slot acts as a guard
        // that any overrun would change.
        QList<qint16> out(4 * items + 1, qint16(0x5555));
        const qsizetype count = convertChunk(conversion, input.constData(), items, out.data());
        QCOMPARE(count, convertedSampleCount(conversion, items));
        QCOMPARE(out.mid(0, count), expected);
        QCOMPARE(out.at(4 * items), qint16(0x5555)); // nothing written past the promise
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<WavHeaderCheck>("check");
        QTest::addColumn<QList<int>>("fields"); // channels, rate, bits
        QTest::newRow("canonical 16-bit mono")
            << makeHeader("RIFF", "WAVEfmt ", 16, 1, 1, 22050, 16, "data")
            << WavHeaderCheck::Canonical << QList<int>{1, 22050, 16};
        QTest::newRow("canonical 8-bit stereo")
            << makeHeader("RIFF", "WAVEfmt ", 16, 1, 2, 8000, 8, "data")
            << WavHeaderCheck::Canonical << QList<int>{2, 8000, 8};
        // One byte short of 44 is already Truncated, as is an empty buffer.
        QTest::newRow("shorter than a header")
            << makeHeader("RIFF", "WAVEfmt ", 16, 1, 1, 22050, 16, "data").left(43)
            << WavHeaderCheck::Truncated << QList<int>{};
        QTest::newRow("empty file") << QByteArray() << WavHeaderCheck::Truncated << QList<int>{};
        QTest::newRow("not RIFF") << makeHeader("RIFX", "WAVEfmt ", 16, 1, 1, 22050, 16, "data")
                                  << WavHeaderCheck::NotCanonical << QList<int>{};
        QTest::newRow("another chunk before data")
            << makeHeader("RIFF", "WAVEfmt ", 16, 1, 1, 22050, 16, "LIST")
            << WavHeaderCheck::NotCanonical << QList<int>{};
        QTest::newRow("extended format chunk")
            << makeHeader("RIFF", "WAVEfmt ", 18, 1, 1, 22050, 16, "data")
            << WavHeaderCheck::NotCanonical << QList<int>{};
        // Format tag 3 with 32 bits counts as a different layout (NotCanonical), while 24 bits,
        // four channels or rate 0 in the plain layout count as Unsupported.
        QTest::newRow("float samples")
            << makeHeader("RIFF", "WAVEfmt ", 16, 3, 1, 22050, 32, "data")
            << WavHeaderCheck::NotCanonical << QList<int>{};
        QTest::newRow("24-bit") << makeHeader("RIFF", "WAVEfmt ", 16, 1, 1, 22050, 24, "data")
                                << WavHeaderCheck::Unsupported << QList<int>{};
        QTest::newRow("four channels")
            << makeHeader("RIFF", "WAVEfmt ", 16, 1, 4, 22050, 16, "data")
            << WavHeaderCheck::Unsupported << QList<int>{};
        QTest::newRow("rate 0") << makeHeader("RIFF", "WAVEfmt ", 16, 1, 1, 0, 16, "data")
                                << WavHeaderCheck::Unsupported << QList<int>{};
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(WavHeaderCheck, check);
        QFETCH(QList<int>, fields);
        WavHeader parsed;
        // parsed is read only for Canonical rows; for the other results its fields are not
        // checked.
        QCOMPARE(readWavHeader(bytes.constData(), bytes.size(), &parsed), check);
        if (check == WavHeaderCheck::Canonical)
            QCOMPARE((QList<int>{parsed.channels, parsed.sampleRate, parsed.bitsPerSample}),
                     fields);
    }
};

QTEST_GUILESS_MAIN(TestSampleConversion)
#include "tst_sampleconversion.moc"
