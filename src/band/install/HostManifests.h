#pragma once

#include <QString>
#include <QStringList>

// lumbra's registration with the browsers: the native-messaging host
// manifests of Chromium, Google Chrome and Firefox that name this lumbra and
// the band's extension.
namespace tw::band {

enum class ManifestScope { User, System };

struct ManifestPlace
{
    QString folder;   // where the browser looks
    QString base;     // the folder above which nothing is ever removed
    bool firefox = false;
    QString file() const;
};

// The folders of one scope, or only <dir>/NativeMessagingHosts for one
// Chromium profile.
QList<ManifestPlace> manifestPlaces(ManifestScope scope, const QString& userDataDir = {});

// The manifest text for one browser.
QByteArray manifestJson(const QString& hostPath, bool firefox);

struct RegistrationResult
{
    QStringList written;  // or removed
    QStringList problems; // one line per place that failed
    bool ok() const { return problems.isEmpty(); }
};

// Writes every manifest (replacing an older one whole); registering again
// gives the same files.
RegistrationResult registerHost(const QList<ManifestPlace>& places, const QString& hostPath);
// Removes the manifests that name this lumbra, then the folders that
// registering may have made, when they are left empty; nothing else.
RegistrationResult unregisterHost(const QList<ManifestPlace>& places, const QString& hostPath);

} // namespace tw::band
