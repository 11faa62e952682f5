// The skin file's XML reader: parsing rules, text decoding, the file
// limits and encodings.
#include "skin/core/XmlReader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tw::skin;

namespace {

// A compact picture of a tree: name[attr=value,...](text){children}.
QString dump(const XmlElement* e)
{
    // The picture gives the name first, then the attributes, then the text, then the children, so
    // text that sits between children still prints before the braces: "<x>a<c/>b</x>" becomes "x(a
    // b){c}".
    QString out = e->name;
    QStringList attrs;
    // Each pair prints the map key rather than a name held by the attribute, so the expected trees
    // show the key the reader stores, for example lower-case "name" for a tag that wrote "NAME".
    for (const auto& [key, a] : e->attributes)
        attrs << key + QLatin1Char('=') + a->value;
    if (!attrs.isEmpty())
        out += QLatin1Char('[') + attrs.join(QLatin1Char(',')) + QLatin1Char(']');
    if (!e->text.isEmpty())
        out += QLatin1Char('(') + e->text + QLatin1Char(')');
    // The braces appear only when children exist, so a leaf prints as its bare name plus any
    // brackets and parentheses.
    if (!e->children.empty()) {
        QStringList kids;
        for (const auto& c : e->children)
            kids << dump(c.get());
        out += QLatin1Char('{') + kids.join(QLatin1Char(' ')) + QLatin1Char('}');
    }
    return out;
}

} // namespace

// Each slot ending in _data fills the rows that QtTest feeds, one at a time, to the slot of the
// same name without the suffix.
class TestXmlReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void requireDeclaration();
    void treeLinks();
    void attributeLookup();
    void fileLimits_data();
    void fileLimits();
    void encodings_data();
    void encodings();
    void notRegularFiles();
};

void TestXmlReader::parse_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The one exception is "nesting at the limit", which also has an empty tree yet must parse, so
    // parse() checks for it by its tag before this rule applies.
    QTest::addColumn<QString>("tree"); // empty: the parse fails

    QTest::newRow("empty element") << QByteArray("<a/>") << QStringLiteral("a");
    QTest::newRow("space before slash") << QByteArray("<a />") << QStringLiteral("a");
    QTest::newRow("attributes both quotes")
        << QByteArray("<a x=\"1\" y='two'/>") << QStringLiteral("a[x=1,y=two]");
    // Duplicates are matched without regard to case, and the later value replaces the earlier one,
    // leaving one entry.
    QTest::newRow("repeated attribute keeps the last, any case")
        << QByteArray("<a NAME=\"1\" name=\"2\"/>") << QStringLiteral("a[name=2]");
    QTest::newRow("text split by a child joins with a space")
        << QByteArray("<x>a<c/>b</x>") << QStringLiteral("x(a b){c}");
    // Runs of spaces, tabs and newlines become one space; the leading run is dropped but the
    // trailing one survives, hence "two ".
    QTest::newRow("white space folded, leading dropped")
        << QByteArray("<x>\n  one \t two  </x>") << QStringLiteral("x(one two )");
    QTest::newRow("named references any case")
        << QByteArray("<x v=\"&amp;&LT;&gt;&quot;&apos;&nbsp;\"/>") << QStringLiteral("x[v=&<>\"' ]");
    QTest::newRow("decimal reference") << QByteArray("<x v=\"&#65;\"/>") << QStringLiteral("x[v=A]");
    // Only the low byte of the number is kept: 321 & 0xFF is 65, which is 'A', and the text after
    // the reference goes on normally.
    QTest::newRow("decimal reference keeps low byte")
        << QByteArray("<x v=\"&#321;x\"/>") << QStringLiteral("x[v=Ax]");
    // 233 maps straight to U+00E9, so a single byte value becomes its Latin-1 character.
    QTest::newRow("decimal reference above 127 is Latin-1")
        << QByteArray("<x v=\"caf&#233;\"/>") << QStringLiteral("x[v=caf\u00e9]");
    QTest::newRow("unknown named reference stays")
        << QByteArray("<x v=\"&copy;\"/>") << QStringLiteral("x[v=&copy;]");
    // Hex references are not decoded: the 'x' after "&#" is not a digit, so the value stops at "a"
    // and the rest, "b" included, is lost.
    QTest::newRow("&# without digit ends the run")
        << QByteArray("<x v=\"a&#x41;b\"/>") << QStringLiteral("x[v=a]");
    QTest::newRow("& at the end ends the run") << QByteArray("<x v=\"a&\"/>") << QStringLiteral("x[v=a]");
    QTest::newRow("declaration, comments, doctype")
        << QByteArray("<?xml version=\"1.0\"?><!-- c --><!DOCTYPE skin><!-- d --><skin/>")
        << QStringLiteral("skin");
    QTest::newRow("comment in content")
        << QByteArray("<a>x<!-- <b> -->y</a>") << QStringLiteral("a(x y)");
    // Parsing stops once the root element closes, so even an unfinished tag after it does no harm.
    QTest::newRow("anything after the root ignored")
        << QByteArray("<a/><garbage") << QStringLiteral("a");
    // '-' is not a name character, so the name ends at "a" and the tag that follows cannot be
    // read.
    QTest::newRow("dash ends a name") << QByteArray("<a-b/>") << QString();
    QTest::newRow("names with colon and underscore")
        << QByteArray("<ns:a_b x_y:z=\"1\"/>") << QStringLiteral("ns:a_b[x_y:z=1]");
    QTest::newRow("closing tag in other case fails") << QByteArray("<a></A>") << QString();
    QTest::newRow("space inside closing tag fails") << QByteArray("<a></a >") << QString();
    QTest::newRow("unclosed element") << QByteArray("<a><b/>") << QString();
    QTest::newRow("unquoted value") << QByteArray("<a x=1/>") << QString();
    QTest::newRow("mismatched quotes") << QByteArray("<a x=\"1'/>") << QString();
    QTest::newRow("unclosed comment") << QByteArray("<!-- <a/>") << QString();
    QTest::newRow("unclosed declaration") << QByteArray("<?xml version=\"1.0\" <a/>") << QString();
    QTest::newRow("unclosed doctype") << QByteArray("<!DOCTYPE a") << QString();
    QTest::newRow("slash without >") << QByteArray("<a /") << QString();
    QTest::newRow("empty text") << QByteArray() << QString();
    QTest::newRow("text only") << QByteArray("hello") << QString();
    // A CDATA section inside content makes the whole parse fail rather than becoming text.
    QTest::newRow("CDATA is no element") << QByteArray("<a><![CDATA[x]]></a>") << QString();
    QByteArray deepOk, deepBad;
    // The loop runs kMaxXmlDepth + 1 times, giving the root plus kMaxXmlDepth levels below it;
    // each opening tag is matched by a closing tag, and the test expects this tree to load.
    for (int i = 0; i <= kMaxXmlDepth; ++i)
        deepOk += "<d>";
    for (int i = 0; i <= kMaxXmlDepth; ++i)
        deepOk += "</d>";
    // The test expects 100000 opening tags to give no tree.
    for (int i = 0; i < 100000; ++i)
        deepBad += "<d>";
    QTest::newRow("nesting at the limit") << deepOk << QString();
    QTest::newRow("deep nesting refused") << deepBad << QString();
}

void TestXmlReader::parse()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, tree);
    // The second argument is false in every parse row, so these rows run without the XML
    // declaration that requireDeclaration shows is demanded when it is true.
    const std::unique_ptr<XmlElement> root = ParseXmlText(xml, false);
    // This row has to be checked by its tag before the empty-tree rule, because it expects a tree
    // that the dump column does not describe.
    if (QByteArray(QTest::currentDataTag()) == "nesting at the limit") {
        QVERIFY(root);
        return;
    }
    if (tree.isEmpty()) {
        QVERIFY(!root);
        return;
    }
    QVERIFY(root);
    QCOMPARE(dump(root.get()), tree);
}

void TestXmlReader::requireDeclaration()
{
    // With the flag set, a document lacking the declaration fails, while whitespace before the
    // declaration is allowed.
    QVERIFY(!ParseXmlText("<a/>", true));
    QVERIFY(ParseXmlText("  <?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", true));
    // The declaration must use double quotes to be recognised.
    QVERIFY(!ParseXmlText("<?xml version='1.0'?><a/>", true));
}

void TestXmlReader::treeLinks()
{
    std::unique_ptr<XmlElement> root = ParseXmlText("<r a=\"1\"><c1/><c2><g/></c2></r>", false);
    QVERIFY(root);
    // The elements report kind 1 and the attributes kind 2; an attribute's parent is the element
    // that holds it.
    QCOMPARE(root->kind, 1);
    QVERIFY(!root->parent);
    QCOMPARE(root->children[1]->parent, root.get());
    QCOMPARE(root->children[1]->children[0]->parent, root->children[1].get());
    QCOMPARE(root->attributes.at(QStringLiteral("a"))->kind, 2);
    QCOMPARE(root->attributes.at(QStringLiteral("a"))->parent, root.get());
    const XmlElement* c2 = root->children[1].get();
    // takeChild detaches c2: the child list drops from two entries to one, and the returned child
    // has no parent.
    std::unique_ptr<XmlElement> taken = root->takeChild(c2);
    QVERIFY(taken);
    QVERIFY(!taken->parent);
    QCOMPARE(root->children.size(), size_t(1));
}

void TestXmlReader::attributeLookup()
{
    std::unique_ptr<XmlElement> root = ParseXmlText("<r Name=\"v\"/>", false);
    // The lookup ignores case, so "NAME" finds "Name"; a missing key gives an empty string, or the
    // default when one is passed.
    QCOMPARE(GetAttributeValue(root.get(), u"NAME"), QStringLiteral("v"));
    QCOMPARE(GetAttributeValue(root.get(), u"other"), QString());
    QCOMPARE(GetAttributeValue(root.get(), u"other", QStringLiteral("d")), QStringLiteral("d"));
    // A null element is accepted and gives the default.
    QCOMPARE(GetAttributeValue(nullptr, u"x", QStringLiteral("d")), QStringLiteral("d"));
}

void TestXmlReader::fileLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // The limit counts bytes: a file exactly kMaxXmlFileSize long loads, and a file one byte
    // longer gives no tree.
    QTest::newRow("exactly 4 MiB") << kMaxXmlFileSize << true;
    QTest::newRow("4 MiB + 1") << kMaxXmlFileSize + 1 << false;
}

void TestXmlReader::fileLimits()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray head = "<skin>";
    const QByteArray tail = "</skin>";
    f.write(head);
    // The padding makes the file total exactly size bytes: size minus 6 for "<skin>" minus 7 for
    // "</skin>".
    f.write(QByteArray(size - head.size() - tail.size(), ' '));
    f.write(tail);
    f.close();
    // This checks that the file on disk really has the planned size before the limit is tested
    // against it.
    QCOMPARE(f.size(), size);
    const std::unique_ptr<XmlElement> root = LoadXmlFile(path, false);
    QCOMPARE(bool(root), read);
}

void TestXmlReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 'ü' and 'ß' lie outside ASCII, so a wrong guess about the encoding would change the value
    // read back.
    const QString text = QStringLiteral("<skin v=\"Gr\u00fc\u00dfe\"/>");
    QTest::newRow("plain UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // After the byte order mark, each character is written as one 16-bit unit, for example 'ü'
    // U+00FC as FC 00 little-endian and 00 FC big-endian; this works because every character here
    // fits in a single unit.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (const QChar ch : text) {
        le += char(ch.unicode() & 0xFF);
        le += char(ch.unicode() >> 8);
        be += char(ch.unicode() >> 8);
        be += char(ch.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 little-endian") << le;
    QTest::newRow("UTF-16 big-endian") << be;
}

void TestXmlReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const std::unique_ptr<XmlElement> root = LoadXmlFile(path, false);
    QVERIFY(root);
    // All four encodings must decode to the same attribute value.
    QCOMPARE(GetAttributeValue(root.get(), u"v"), QStringLiteral("Gr\u00fc\u00dfe"));
}

void TestXmlReader::notRegularFiles()
{
    QTemporaryDir dir;
    // A directory and a path that does not exist both give no tree.
    QVERIFY(!LoadXmlFile(dir.path(), false));
    QVERIFY(!LoadXmlFile(dir.filePath(QStringLiteral("missing.xml")), false));
    const QString fifo = dir.filePath(QStringLiteral("fifo.xml"));
    // A named pipe with mode 0600 must be created successfully, so that the next check tests
    // LoadXmlFile on a file that is not regular.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Must return at once instead of waiting for a writer.
    QVERIFY(!LoadXmlFile(fifo, false));
}

QTEST_GUILESS_MAIN(TestXmlReader)
#include "tst_xmlreader.moc"
