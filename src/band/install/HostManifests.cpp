/*
 * Writes and removes the native-messaging host manifests that let Chromium, Google Chrome and
 * Firefox start lumbra. manifestPlaces chooses the folders for a scope or a single profile, each
 * with a base folder and a Firefox flag. registerHost creates each folder and writes its manifest;
 * unregisterHost deletes only manifests whose "path" equals the given host path. Both go on past a
 * failing place, collecting a message for it, and unregistering prunes folders left empty, up to
 * but excluding each place's base.
 */
#include "band/install/HostManifests.h"

#include "band/host/BandMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace tw::band {

namespace {

const QString kDescription = QStringLiteral("Tellwick browser band (lumbra)");

QString configHome()
{
    // The writable generic configuration folder, on Linux normally $XDG_CONFIG_HOME or ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Removes `folder` and its parents while they are empty, stopping at base.
void removeEmptyFolders(QString folder, const QString& base)
{
    const QString stop = QDir::cleanPath(base);
    // Only folders strictly below base are removed. For "/etc/opt/chrome/native-messaging-hosts"
    // with base "/etc/opt/chrome", the empty hosts folder goes, then the loop reaches the base and
    // stops. The prefix test with '/' keeps "/etc/chromium-x" from counting as under
    // "/etc/chromium".
    while (QDir::cleanPath(folder) != stop && QDir::cleanPath(folder).startsWith(stop + u'/')) {
        QDir dir(folder);
        // Hidden and system entries count too, so a folder holding only dot files is kept. A
        // missing folder ends the walk.
        if (!dir.exists() || !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return;
        if (!QDir().rmdir(folder))
            return;
        // Moves up to the parent folder for the next turn.
        folder = QFileInfo(folder).absolutePath();
    }
}

} // namespace

QString ManifestPlace::file() const
{
    return folder + u'/' + kHostName + QStringLiteral(".json");
}

QList<ManifestPlace> manifestPlaces(ManifestScope scope, const QString& userDataDir)
{
    // A profile folder overrides the scope. Its single place uses the Chromium format, and its
    // base is the profile folder itself, which is never removed.
    if (!userDataDir.isEmpty()) {
        const QString dir = QDir(userDataDir).absolutePath();
        return {{dir + QStringLiteral("/NativeMessagingHosts"), dir, false}};
    }
    if (scope == ManifestScope::System)
        return {{QStringLiteral("/etc/chromium/native-messaging-hosts"), QStringLiteral("/etc/chromium"), false},
                {QStringLiteral("/etc/opt/chrome/native-messaging-hosts"), QStringLiteral("/etc/opt/chrome"), false},
                {QStringLiteral("/usr/lib/mozilla/native-messaging-hosts"), QStringLiteral("/usr/lib/mozilla"), true}};
    const QString config = configHome();
    const QString home = QDir::homePath();
    // Firefox's base is the home folder, so pruning removes at most
    // ~/.mozilla/native-messaging-hosts and ~/.mozilla when they are empty.
    return {{config + QStringLiteral("/chromium/NativeMessagingHosts"), config, false},
            {config + QStringLiteral("/google-chrome/NativeMessagingHosts"), config, false},
            {home + QStringLiteral("/.mozilla/native-messaging-hosts"), home, true}};
}

QByteArray manifestJson(const QString& hostPath, bool firefox)
{
    QJsonObject manifest{{QStringLiteral("name"), kHostName},
                         {QStringLiteral("description"), kDescription},
                         {QStringLiteral("path"), hostPath},
                         {QStringLiteral("type"), QStringLiteral("stdio")}};
    // Firefox admits the add-on by id in "allowed_extensions". Chromium and Chrome admit the
    // origin URL, with its trailing slash, in "allowed_origins".
    if (firefox)
        manifest.insert(QStringLiteral("allowed_extensions"), QJsonArray{kFirefoxExtensionId});
    else
        manifest.insert(QStringLiteral("allowed_origins"),
                        QJsonArray{QStringLiteral("chrome-extension://%1/").arg(kChromiumExtensionId)});
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

RegistrationResult registerHost(const QList<ManifestPlace>& places, const QString& hostPath)
{
    RegistrationResult result;
    for (const ManifestPlace& place : places) {
        if (!QDir().mkpath(place.folder)) {
            result.problems << QStringLiteral("cannot create %1").arg(place.folder);
            continue;
        }
        // QSaveFile replaces the manifest only on commit(), so a failed write leaves any earlier
        // manifest as it was.
        QSaveFile file(place.file());
        if (!file.open(QIODevice::WriteOnly) || file.write(manifestJson(hostPath, place.firefox)) < 0 ||
            !file.commit()) {
            result.problems << QStringLiteral("cannot write %1: %2").arg(place.file(), file.errorString());
            continue;
        }
        // Mode 0644: the owner may write, and everyone, including browsers run by other users for
        // system folders, may read.
        QFile::setPermissions(place.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
        result.written << place.file();
    }
    return result;
}

RegistrationResult unregisterHost(const QList<ManifestPlace>& places, const QString& hostPath)
{
    RegistrationResult result;
    for (const ManifestPlace& place : places) {
        QFile file(place.file());
        // With no manifest, empty folders an earlier registration made are still pruned.
        if (!file.exists()) {
            removeEmptyFolders(place.folder, place.base);
            continue;
        }
        // Another installation's manifest is not ours to remove.
        if (!file.open(QIODevice::ReadOnly)) {
            result.problems << QStringLiteral("cannot read %1").arg(place.file());
            continue;
        }
        // Unreadable JSON yields an empty object whose path never matches, so the file is left in
        // place and reported.
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        if (manifest.value(QStringLiteral("path")).toString() != hostPath) {
            result.problems << QStringLiteral("%1 names another lumbra (%2); left in place")
                                   .arg(place.file(), manifest.value(QStringLiteral("path")).toString());
            continue;
        }
        if (!QFile::remove(place.file())) {
            result.problems << QStringLiteral("cannot remove %1").arg(place.file());
            continue;
        }
        result.written << place.file();
        // Pruning follows a successful removal only, because a folder still holding another
        // installation's manifest is not empty.
        removeEmptyFolders(place.folder, place.base);
    }
    return result;
}

} // namespace tw::band
