// lumbra --register / --unregister for one Chromium profile: one manifest
// naming this lumbra and the band's extension, however often registered;
// unregistering leaves the profile as it was.

#include "band/host/BandMessages.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lists every path under dir, at any depth, including hidden entries but not . and .., and sorts
// the list. Sorting lets two snapshots compare equal whatever order the iterator walks in, so a
// test can see exactly what lumbra added or left behind.
QStringList listing(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Runs the built lumbra with args and waits up to 30 s. It returns lumbra's exit code, or -1 if
// the process did not exit normally. If out is given, it gets stdout followed by stderr.
int lumbra(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), args);
    p.waitForFinished(30000);
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class tst_LumbraRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerTwiceUnregisterOnce_data();
    void registerTwiceUnregisterOnce();
    void userScopeWritesAllBrowsers();
    void foreignManifestIsLeft();
    void badArguments();
};

// Two rows: an empty profile, and a profile whose NativeMessagingHosts folder already holds
// another host's manifest.
void tst_LumbraRegister::registerTwiceUnregisterOnce_data()
{
    QTest::addColumn<bool>("profileHasContent");
    QTest::newRow("fresh profile") << false;
    QTest::newRow("profile in use") << true;
}

void tst_LumbraRegister::registerTwiceUnregisterOnce()
{
    QFETCH(bool, profileHasContent);
    QTemporaryDir profile;
    if (profileHasContent) {
        // A folder that already exists, holding a file that is not ours, must be reused on
        // register and kept whole, file included, on unregister.
        QDir(profile.path()).mkpath(QStringLiteral("NativeMessagingHosts"));
        QFile other(profile.path() + QStringLiteral("/NativeMessagingHosts/other.json"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("{}");
    }
    const QStringList before = listing(profile.path());
    const QStringList args{QStringLiteral("--register"), QStringLiteral("--user-data-dir"), profile.path()};
    QCOMPARE(lumbra(args), 0);
    const QString manifestPath =
        profile.path() + QStringLiteral("/NativeMessagingHosts/") + tw::band::kHostName + QStringLiteral(".json");
    QFile first(manifestPath);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray once = first.readAll();
    first.close();
    // Registering a second time must succeed and leave the manifest byte for byte as the first run
    // wrote it.
    QCOMPARE(lumbra(args), 0);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), once);
    first.close();
    // Worked count: a fresh profile gains the NativeMessagingHosts folder plus the manifest, so 2
    // new entries; a profile in use already has the folder, so 1.
    QCOMPARE(listing(profile.path()).size(), before.size() + (profileHasContent ? 1 : 2));

    const QJsonObject manifest = QJsonDocument::fromJson(once).object();
    QCOMPARE(manifest.value(QStringLiteral("name")).toString(), tw::band::kHostName);
    QCOMPARE(manifest.value(QStringLiteral("type")).toString(), QStringLiteral("stdio"));
    // The manifest must point at the binary's canonical path, with any symlinks resolved.
    QCOMPARE(manifest.value(QStringLiteral("path")).toString(),
             QFileInfo(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra")).canonicalFilePath());
    // Exactly one allowed origin: the extension id in a chrome-extension URL that ends with a
    // slash.
    QCOMPARE(manifest.value(QStringLiteral("allowed_origins")).toArray(),
             QJsonArray{QStringLiteral("chrome-extension://%1/").arg(tw::band::kChromiumExtensionId)});

    QCOMPARE(lumbra({QStringLiteral("--unregister"), QStringLiteral("--user-data-dir"), profile.path()}), 0);
    // The profile must match its first snapshot. In the fresh case this means the
    // NativeMessagingHosts folder that register created is removed again.
    QCOMPARE(listing(profile.path()), before);
    // Unregistering what is not there is no error.
    QCOMPARE(lumbra({QStringLiteral("--unregister"), QStringLiteral("--user-data-dir"), profile.path()}), 0);
}

void tst_LumbraRegister::userScopeWritesAllBrowsers()
{
    QTemporaryDir home;
    // .config is made before the run, and the final check expects only this entry. Every folder
    // lumbra creates under .config or in .mozilla must be gone after unregister.
    QDir(home.path()).mkdir(QStringLiteral(".config"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME both point into the temporary directory, so the user-scope writes
    // land there.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    p.setProcessEnvironment(env);
    // Without --user-data-dir, --register works at user scope for every supported browser.
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), {QStringLiteral("--register")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString name = tw::band::kHostName + QStringLiteral(".json");
    QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/.config/chromium/NativeMessagingHosts/") + name));
    QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/.config/google-chrome/NativeMessagingHosts/") + name));
    QFile firefox(home.path() + QStringLiteral("/.mozilla/native-messaging-hosts/") + name);
    QVERIFY(firefox.open(QIODevice::ReadOnly));
    // The Firefox manifest lists allowed_extensions with the Firefox extension id, not
    // Chromium-style origins.
    QCOMPARE(QJsonDocument::fromJson(firefox.readAll()).object().value(QStringLiteral("allowed_extensions")).toArray(),
             QJsonArray{tw::band::kFirefoxExtensionId});
    p.start(QStringLiteral(TW_BUILD_BIN_DIR "/lumbra"), {QStringLiteral("--unregister")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(listing(home.path()), QStringList{home.path() + QStringLiteral("/.config")});
}

void tst_LumbraRegister::foreignManifestIsLeft()
{
    QTemporaryDir profile;
    const QString folder = profile.path() + QStringLiteral("/NativeMessagingHosts");
    QDir().mkpath(folder);
    // A manifest under our host name, but naming another binary's path, which lumbra must not
    // treat as its own.
    QFile foreign(folder + u'/' + tw::band::kHostName + QStringLiteral(".json"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(R"({"name":"com.varrow.lumbra","path":"/opt/other/lumbra"})");
    foreign.close();
    QByteArray out;
    // Unregister refuses with exit code 1 and names the other path in its output; the file stays
    // where it was.
    QCOMPARE(lumbra({QStringLiteral("--unregister"), QStringLiteral("--user-data-dir"), profile.path()}, &out), 1);
    QVERIFY(out.contains("/opt/other/lumbra"));
    QVERIFY(foreign.exists());
}

void tst_LumbraRegister::badArguments()
{
    // Each call must fail with exit code 2: both modes at once, --user-data-dir with no value,
    // --system together with --user-data-dir, and an unknown option.
    QCOMPARE(lumbra({QStringLiteral("--register"), QStringLiteral("--unregister")}), 2);
    QCOMPARE(lumbra({QStringLiteral("--register"), QStringLiteral("--user-data-dir")}), 2);
    QCOMPARE(lumbra({QStringLiteral("--register"), QStringLiteral("--system"), QStringLiteral("--user-data-dir"),
                     QStringLiteral("/tmp")}),
             2);
    QCOMPARE(lumbra({QStringLiteral("--register"), QStringLiteral("--frobnicate")}), 2);
}

QTEST_GUILESS_MAIN(tst_LumbraRegister)
#include "tst_lumbraregister.moc"
