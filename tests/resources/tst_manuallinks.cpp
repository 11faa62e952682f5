// Link checker over the HTML manual as the programs find it (the build
// tree's help folder, or TW_MANUAL_DIR, e.g. an installed one): every link
// and picture resolves, every anchor exists, every page is reachable from
// the contents and links to all the others, every picture is used.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

namespace {

struct Page
{
    QString text;
    QSet<QString> ids;
    QStringList links; // href and src values, in order
};

QString manualDir()
{
    const QByteArray env = qgetenv("TW_MANUAL_DIR");
    return env.isEmpty() ? QStringLiteral(TW_BUILD_BIN_DIR "/help") : QString::fromLocal8Bit(env);
}

Page readPage(const QString& path)
{
    QFile file(path);
    Page page;
    if (!file.open(QIODevice::ReadOnly))
        return page;
    page.text = QString::fromUtf8(file.readAll());
    static const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]*)\""));
    for (const auto& m : id.globalMatch(page.text))
        page.ids.insert(m.captured(1));
    static const QRegularExpression link(QStringLiteral("\\s(?:href|src)=\"([^\"]*)\""));
    for (const auto& m : link.globalMatch(page.text))
        page.links << m.captured(1);
    return page;
}

} // namespace

class tst_ManualLinks : public QObject
{
    Q_OBJECT

private:
    QDir m_dir;
    QHash<QString, Page> m_pages; // by file name

private Q_SLOTS:
    void initTestCase()
    {
        m_dir.setPath(manualDir());
        qInfo("manual in %s", qPrintable(m_dir.absolutePath()));
        const QStringList names = m_dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QVERIFY2(names.contains(QStringLiteral("index.html")), "no index.html, which Help opens");
        for (const QString& name : names)
            m_pages.insert(name, readPage(m_dir.filePath(name)));
    }

    // Every page is well-formed enough for a browser to show it as meant:
    // a title, one h1, UTF-8 declared, ids not repeated.
    void pagesAreWhole()
    {
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
            const QString& text = it->text;
            QVERIFY2(text.startsWith(QLatin1String("<!DOCTYPE html>")), qPrintable(it.key()));
            QVERIFY2(text.contains(QLatin1String("<meta charset=\"utf-8\">")), qPrintable(it.key()));
            static const QRegularExpression title(QStringLiteral("<title>[^<]+</title>"));
            const bool titled = text.contains(title);
            QVERIFY2(titled, qPrintable(it.key()));
            QCOMPARE(text.count(QLatin1String("<h1>")), 1);
            static const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]*)\""));
            qsizetype ids = 0;
            for (const auto& m : id.globalMatch(text))
                ids += m.hasMatch() ? 1 : 0;
            QVERIFY2(ids == it->ids.size(), qPrintable(it.key() + QStringLiteral(": an id repeats")));
        }
    }

    // Relative links reach an existing file and, with a #fragment, an id
    // on that page. Nothing points outside the manual's folder or to a
    // local absolute path, which would break once installed elsewhere.
    void everyLinkResolves()
    {
        int checked = 0;
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
            for (const QString& target : it->links) {
                const QString where = it.key() + QStringLiteral(" -> ") + target;
                const QUrl url(target);
                if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
                    url.scheme() == QLatin1String("mailto"))
                    continue; // no network here; outside pages are not ours to check
                QVERIFY2(url.scheme().isEmpty() && !target.startsWith(QLatin1Char('/')),
                         qPrintable(where + QStringLiteral(": not a relative link")));
                const QString path = url.path();
                const QString file = path.isEmpty() ? it.key() : path;
                QVERIFY2(!QDir::cleanPath(file).startsWith(QLatin1String("..")),
                         qPrintable(where + QStringLiteral(": leaves the manual")));
                QVERIFY2(QFileInfo::exists(m_dir.filePath(file)),
                         qPrintable(where + QStringLiteral(": no such file")));
                if (url.hasFragment()) {
                    QVERIFY2(m_pages.contains(file), qPrintable(where + QStringLiteral(": not a page")));
                    QVERIFY2(m_pages.value(file).ids.contains(url.fragment()),
                             qPrintable(where + QStringLiteral(": no such anchor")));
                }
                ++checked;
            }
        }
        qInfo("%d links checked", checked);
        QVERIFY(checked > 0);
    }

    // Each page links to every other page, so a reader is never stranded.
    void pagesLinkToEachOther()
    {
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
            QSet<QString> targets;
            for (const QString& link : it->links)
                targets.insert(QUrl(link).path());
            for (const QString& other : m_pages.keys()) {
                if (other != it.key())
                    QVERIFY2(targets.contains(other),
                             qPrintable(it.key() + QStringLiteral(" has no link to ") + other));
            }
        }
    }

    // The pictures are real PNGs of a readable size, and none lies unused.
    void picturesAreUsedAndReal()
    {
        QSet<QString> used;
        for (const Page& page : std::as_const(m_pages)) {
            for (const QString& link : page.links) {
                if (link.endsWith(QLatin1String(".png")))
                    used.insert(QDir::cleanPath(link));
            }
        }
        QVERIFY2(!used.isEmpty(), "the manual shows no pictures");
        for (const QString& picture : std::as_const(used)) {
            QImageReader reader(m_dir.filePath(picture));
            QCOMPARE(reader.format(), QByteArray("png"));
            const QSize size = reader.size();
            QVERIFY2(size.width() >= 100 && size.height() >= 50,
                     qPrintable(picture + QStringLiteral(" is too small to show a window")));
        }
        const QDir images(m_dir.filePath(QStringLiteral("images")));
        for (const QString& file : images.entryList({QStringLiteral("*.png")}, QDir::Files))
            QVERIFY2(used.contains(QStringLiteral("images/") + file),
                     qPrintable(QStringLiteral("images/") + file + QStringLiteral(" is not used")));
    }
};

QTEST_GUILESS_MAIN(tst_ManualLinks)
#include "tst_manuallinks.moc"
