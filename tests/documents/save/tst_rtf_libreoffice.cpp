// Rich text written by us, read by LibreOffice: the text must come back as
// written and the character format as configured.

#include "documents/save/RtfWriter.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tw;

namespace {

// Upper bound on one soffice run; past it the process is killed and the conversion reports a
// timeout.
constexpr int kConversionTimeoutMs = 120000;

using Properties = QHash<QString, QString>;

// soffice with a private profile, so that neither a user's settings nor a
// running LibreOffice get in the way.
class LibreOffice
{
public:
    // Converts `input` into `format` in the same folder; returns the output
    // file, or an empty string with `error` set.
    QString convert(const QString& input, const QString& format, const QString& extension,
                    QString* error)
    {
        // Searches PATH; with no soffice the caller gets an error text, and the test fails with
        // it, not a crash.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (program.isEmpty()) {
            *error = QStringLiteral("soffice is not installed (package libreoffice-writer-nogui)");
            return {};
        }
        const QFileInfo info(input);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("-env:UserInstallation=file://") + m_profile.path(),
                                QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                                info.absolutePath(), input});
        // On timeout the process is killed and then waited for, so QProcess is not destroyed while
        // soffice still runs.
        if (!process.waitForFinished(kConversionTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            *error = QStringLiteral("soffice did not finish in time");
            return {};
        }
        // soffice names the output after the input's base name: /tmp/d/doc.rtf converted with
        // extension "txt" gives /tmp/d/doc.txt.
        const QString output = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                               QLatin1Char('.') + extension;
        // Stdout and stderr are merged, so the error carries all of soffice's own output.
        if (!QFile::exists(output))
            *error = QStringLiteral("soffice wrote nothing: ") +
                     QString::fromLocal8Bit(process.readAll());
        return QFile::exists(output) ? output : QString();
    }

private:
    // Lives as long as this object; the test class holds one instance, so every conversion in a
    // run shares one private profile.
    QTemporaryDir m_profile;
};

// The name is fixed, so each test gets a fresh QTemporaryDir; an empty result means the save
// failed.
QString writeRtf(const QTemporaryDir& dir, const QString& text, const RtfCharFormat& format)
{
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    const SaveResult result = WriteRtfFile(path, text, format);
    return result.ok ? path : QString();
}

// A missing file gives an empty string, which the caller's comparison then reports as a mismatch.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A leading U+FEFF byte-order mark, when present, is dropped so that it does not end up in the
    // comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CR LF becomes LF, so the comparison does not depend on the line ending soffice writes.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The text properties in force where `needle` appears in a flat ODF text
// document: the paragraph default, then the paragraph style and its
// parents, then the span style and its parents. Font names are resolved to
// their font family.
class FlatOdfStyles
{
public:
    // If the file cannot be read, all tables stay empty and propertiesAt returns no properties.
    explicit FlatOdfStyles(const QString& path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            parse(file.readAll());
    }

    // Styles are applied from the outermost open element (the paragraph) inward to the innermost
    // span, so an inner style overrides an outer one and a style overrides its parents.
    Properties propertiesAt(const QString& needle) const
    {
        Properties result = m_defaultParagraph;
        for (const QString& style : m_stylesAtText.value(needle))
            applyChain(style, result);
        // style:font-name holds a font-face name, not a family; when that face is in the table,
        // its family is added under the key "font-family".
        const auto face = m_fontFaces.constFind(result.value(QStringLiteral("style:font-name")));
        if (face != m_fontFaces.cend())
            result.insert(QStringLiteral("font-family"), face.value());
        return result;
    }

private:
    // One style:style entry: its parent's name (empty if none) and the attributes of its
    // style:text-properties.
    struct Style
    {
        QString parent;
        Properties text;
    };

    // Recursion goes to the parent first, so the child's own properties are inserted last and win.
    void applyChain(const QString& name, Properties& into) const
    {
        const auto style = m_styles.constFind(name);
        if (style == m_styles.cend())
            return;
        // The check against the style's own name stops only a style that names itself as parent.
        if (!style->parent.isEmpty() && style->parent != name)
            applyChain(style->parent, into);
        for (auto it = style->text.cbegin(); it != style->text.cend(); ++it)
            into.insert(it.key(), it.value());
    }

    // Keys keep their prefix, e.g. "fo:font-size", which is the form propertiesAt's callers look
    // up.
    static Properties attributesOf(const QXmlStreamReader& xml)
    {
        Properties props;
        for (const QXmlStreamAttribute& a : xml.attributes())
            props.insert(a.qualifiedName().toString(), a.value().toString());
        return props;
    }

    // One pass records definitions and, for each piece of text, the stack of style names open
    // around it; chains are resolved only later, in propertiesAt, so the order of styles and body
    // in the file does not matter.
    void parse(const QByteArray& data)
    {
        QXmlStreamReader xml(data);
        QString currentStyle;
        bool inDefaultParagraph = false;
        QStringList textStyles; // open text:p / text:span style names
        QString paragraphText;
        while (!xml.atEnd()) {
            xml.readNext();
            const QString name = xml.qualifiedName().toString();
            if (xml.isStartElement()) {
                const Properties attrs = attributesOf(xml);
                if (name == QStringLiteral("style:font-face")) {
                    QString family = attrs.value(QStringLiteral("svg:font-family"));
                    // ODF may quote a family, e.g. 'DejaVu Sans'; without the quotes it compares
                    // equal to the face name set in the test.
                    family.remove(QLatin1Char('\''));
                    m_fontFaces.insert(attrs.value(QStringLiteral("style:name")), family);
                } else if (name == QStringLiteral("style:default-style")) {
                    // Only the paragraph family's default counts; text properties under defaults
                    // for other families are ignored.
                    inDefaultParagraph =
                        attrs.value(QStringLiteral("style:family")) == QStringLiteral("paragraph");
                } else if (name == QStringLiteral("style:style")) {
                    currentStyle = attrs.value(QStringLiteral("style:name"));
                    // operator[] creates the entry, so a style with no text properties still joins
                    // the parent chain.
                    m_styles[currentStyle].parent =
                        attrs.value(QStringLiteral("style:parent-style-name"));
                } else if (name == QStringLiteral("style:text-properties")) {
                    // Text properties outside both a paragraph default and a named style are
                    // dropped.
                    if (inDefaultParagraph)
                        m_defaultParagraph = attrs;
                    else if (!currentStyle.isEmpty())
                        m_styles[currentStyle].text = attrs;
                } else if (name == QStringLiteral("text:p") ||
                           name == QStringLiteral("text:span")) {
                    // An element with no style name still pushes an empty entry, so each end tag
                    // pops its own start tag.
                    textStyles.append(attrs.value(QStringLiteral("text:style-name")));
                }
            } else if (xml.isEndElement()) {
                if (name == QStringLiteral("style:default-style"))
                    inDefaultParagraph = false;
                else if (name == QStringLiteral("style:style"))
                    currentStyle.clear();
                else if ((name == QStringLiteral("text:p") ||
                          name == QStringLiteral("text:span")) &&
                         !textStyles.isEmpty())
                    textStyles.removeLast();
            } else if (xml.isCharacters() && !textStyles.isEmpty()) {
                // The text is trimmed, so the needle must match a whole trimmed text run; later
                // runs with the same text overwrite earlier ones.
                m_stylesAtText.insert(xml.text().toString().trimmed(), textStyles);
            }
        }
    }

    // Font-face name to unquoted family.
    QHash<QString, QString> m_fontFaces;
    QHash<QString, Style> m_styles;
    Properties m_defaultParagraph;
    // Trimmed text to the style names open around it, outermost first.
    QHash<QString, QStringList> m_stylesAtText;
};

} // namespace

class TestRtfInLibreOffice : public QObject
{
    Q_OBJECT

private:
    // Shared by every test slot, so all conversions use the same private profile.
    LibreOffice m_office;

private Q_SLOTS:
    void textComesBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lines") << QStringLiteral("First line\nSecond line\n\nFourth line\n");
        QTest::newRow("no final line break") << QStringLiteral("One\nTwo");
        QTest::newRow("characters RTF reserves")
            << QStringLiteral("{braces} and \\back\\slashes\\ and \ttabs\n");
        QTest::newRow("beyond ASCII")
            << QStringLiteral("Caf\u00e9 cr\u00e8me \u20ac 5 \u2013 \u201cquoted\u201d\n"
                              "\u0414\u043e\u0431\u0440\u044b\u0439 \u0434\u0435\u043d\u044c, "
                              "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1\n"
                              "\u65e5\u672c\u8a9e \U0001F600 \uFB01\n");
        QTest::newRow("blanks inside and at line starts") << QStringLiteral("a  b\n   indented\n");
    }
    void textComesBack()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        RtfCharFormat format;
        format.faceName = QStringLiteral("DejaVu Sans");
        const QString rtf = writeRtf(dir, text, format);
        QVERIFY(!rtf.isEmpty());
        QString error;
        // "txt:Text (encoded):UTF8" selects LibreOffice's encoded text export as UTF-8, the
        // encoding readText decodes.
        const QString txt = m_office.convert(rtf, QStringLiteral("txt:Text (encoded):UTF8"),
                                             QStringLiteral("txt"), &error);
        QVERIFY2(!txt.isEmpty(), qPrintable(error));
        // Every paragraph LibreOffice writes ends with a line break.
        const QString expected = text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
        QCOMPARE(readText(txt), expected);
    }

    void characterFormatComesBack_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("sizeTenths");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("colorName");
        // 145 tenths must read back as 14.5pt, and 0x0000FF (red in the lowest byte) as #ff0000.
        QTest::newRow("serif 14.5 pt bold red")
            << QStringLiteral("DejaVu Serif") << 145 << true << false << 0x0000FFu
            << QStringLiteral("14.5pt") << QStringLiteral("#ff0000");
        QTest::newRow("sans 12 pt, not bold, italic, blue")
            << QStringLiteral("DejaVu Sans") << 120 << false << true << 0xFF0000u
            << QStringLiteral("12pt") << QStringLiteral("#0000ff");
        QTest::newRow("mono 9 pt bold") << QStringLiteral("DejaVu Sans Mono") << 90 << true << false
                                        << 0u << QStringLiteral("9pt") << QStringLiteral("#000000");
    }
    void characterFormatComesBack()
    {
        QFETCH(QString, face);
        QFETCH(int, sizeTenths);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(quint32, color);
        QFETCH(QString, points);
        QFETCH(QString, colorName);
        QTemporaryDir dir;
        RtfCharFormat format;
        format.faceName = face;
        format.fontSizeTenths = sizeTenths;
        format.bold = bold;
        format.italic = italic;
        format.color = color;
        const QString needle = QStringLiteral("Formatted words");
        const QString rtf = writeRtf(dir, needle + QLatin1Char('\n'), format);
        QVERIFY(!rtf.isEmpty());
        QString error;
        const QString fodt =
            m_office.convert(rtf, QStringLiteral("fodt"), QStringLiteral("fodt"), &error);
        QVERIFY2(!fodt.isEmpty(), qPrintable(error));

        // Looks up the style chain around the written line; if the needle is not found, only the
        // paragraph defaults apply.
        const Properties props = FlatOdfStyles(fodt).propertiesAt(needle);
        QCOMPARE(props.value(QStringLiteral("font-family")), face);
        QCOMPARE(props.value(QStringLiteral("fo:font-size")), points);
        // When no style sets the weight, the defaults used here are "normal", and for colour
        // "#000000", so an unset property matches plain black text.
        QCOMPARE(props.value(QStringLiteral("fo:font-weight"), QStringLiteral("normal")),
                 bold ? QStringLiteral("bold") : QStringLiteral("normal"));
        QCOMPARE(props.value(QStringLiteral("fo:font-style"), QStringLiteral("normal")),
                 italic ? QStringLiteral("italic") : QStringLiteral("normal"));
        QCOMPARE(props.value(QStringLiteral("fo:color"), QStringLiteral("#000000")), colorName);
    }
};

QTEST_GUILESS_MAIN(TestRtfInLibreOffice)
#include "tst_rtf_libreoffice.moc"
