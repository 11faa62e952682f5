/*
 * Runs the program's MPRIS player. Register checks that a session bus exists without starting one,
 * exports the adaptors at the fixed object path and claims the service name. If the name is taken
 * it removes the object again. Adaptor calls land on Play, Pause, PlayPause, Stop, Raise and Quit,
 * which read the host's status and queue the matching host callback. Refresh compares status,
 * title and canPlay with the values last reported, which start from those read at registration. It
 * then sends a single PropertiesChanged signal holding only what differs.
 */
#include "app/mpris/MprisPlayer.h"

#include "app/mpris/MprisAdaptors.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QMetaObject>

namespace tw::mpris {

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The host's calls run after the bus request has been answered: a reading
// that starts or a window that comes up must not keep the caller waiting.
void later(QObject* context, const std::function<void()>& action)
{
    // An unset host callback is skipped. Otherwise the queued connection posts it to the event
    // loop of context's thread, so it runs after this call has returned.
    if (action)
        QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}

} // namespace

QString StatusText(PlaybackStatus status)
{
    switch (status) {
    case PlaybackStatus::Playing:
        return QStringLiteral("Playing");
    case PlaybackStatus::Paused:
        return QStringLiteral("Paused");
    case PlaybackStatus::Stopped:
        break;
    }
    // Stopped breaks out to this shared return, which also covers any value outside the enum.
    return QStringLiteral("Stopped");
}

bool SessionBusAvailable()
{
    // A set address variable counts as available without being probed. Otherwise the per-user
    // socket must exist, e.g. /run/user/1000/bus when XDG_RUNTIME_DIR is /run/user/1000.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

MprisPlayer::MprisPlayer(PlayerHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    // Both adaptors are children of this object, so Qt deletes them with it, and ExportAdaptors in
    // Register finds them there.
    new RootAdaptor(this, this);
    new PlayerAdaptor(this, this);
}

MprisPlayer::~MprisPlayer()
{
    // Only a registered player undoes registration; the object path is removed before the name is
    // released.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(kObjectPath));
    bus.unregisterService(QLatin1String(kServiceName));
}

bool MprisPlayer::Register(QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Without a session bus libdbus would try to start one for the X
    // display; a desktop without one has no media controls to offer.
    if (!SessionBusAvailable())
        return fail(QStringLiteral("no D-Bus session bus"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("the D-Bus session bus does not answer: %1")
                        .arg(bus.lastError().message()));
    // ExportAdaptors publishes the adaptors' interfaces, not this object's own slots.
    if (!bus.registerObject(QLatin1String(kObjectPath), this,
                            QDBusConnection::ExportAdaptors))
        return fail(QStringLiteral("cannot register the player object"));
    // If the name cannot be claimed the object path is released again, so a failed Register leaves
    // nothing registered.
    if (!bus.registerService(QLatin1String(kServiceName))) {
        bus.unregisterObject(QLatin1String(kObjectPath));
        return fail(QStringLiteral("the name %1 is taken").arg(QLatin1String(kServiceName)));
    }
    m_registered = true;
    // The reported values start as the current state, so the first Refresh sends only what changed
    // after registration.
    m_reportedStatus = status();
    m_reportedTitle = title();
    m_reportedCanPlay = canPlay();
    return true;
}

PlaybackStatus MprisPlayer::status() const
{
    // With no status callback the player reads as stopped; title falls back to an empty string the
    // same way.
    return m_host.status ? m_host.status() : PlaybackStatus::Stopped;
}

QString MprisPlayer::title() const
{
    return m_host.title ? m_host.title() : QString();
}

bool MprisPlayer::canPlay() const
{
    // During a reading Play has something to act on (the desktop's
    // play-pause needs it to); otherwise it speaks when Speak can.
    return status() != PlaybackStatus::Stopped || (m_host.canSpeak && m_host.canSpeak());
}

QVariantMap MprisPlayer::metadata() const
{
    return {
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/tellwick/document")))},
        {QStringLiteral("xesam:title"), title()},
    };
}

// Paused resumes through togglePause and Stopped starts through speak; while Playing nothing is
// queued.
void MprisPlayer::Play()
{
    switch (status()) {
    case PlaybackStatus::Paused:
        later(this, m_host.togglePause);
        break;
    case PlaybackStatus::Stopped:
        later(this, m_host.speak);
        break;
    case PlaybackStatus::Playing:
        break;
    }
}

void MprisPlayer::Pause()
{
    if (status() == PlaybackStatus::Playing)
        later(this, m_host.togglePause);
}

void MprisPlayer::PlayPause()
{
    // Any state other than Stopped toggles, so PlayPause pauses a reading that is playing and
    // resumes one that is paused.
    if (status() == PlaybackStatus::Stopped)
        later(this, m_host.speak);
    else
        later(this, m_host.togglePause);
}

void MprisPlayer::Stop()
{
    // Stop while already stopped queues nothing.
    if (status() != PlaybackStatus::Stopped)
        later(this, m_host.stop);
}

void MprisPlayer::Raise()
{
    later(this, m_host.raise);
}

void MprisPlayer::Quit()
{
    later(this, m_host.quit);
}

void MprisPlayer::Refresh()
{
    // Nothing is sent before Register has succeeded.
    if (!m_registered)
        return;
    QVariantMap changed;
    const PlaybackStatus now = status();
    if (now != m_reportedStatus) {
        m_reportedStatus = now;
        changed.insert(QStringLiteral("PlaybackStatus"), StatusText(now));
    }
    const QString name = title();
    if (name != m_reportedTitle) {
        m_reportedTitle = name;
        // A title change resends the whole Metadata map, because the title is carried inside it.
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    const bool playable = canPlay();
    if (playable != m_reportedCanPlay) {
        m_reportedCanPlay = playable;
        changed.insert(QStringLiteral("CanPlay"), playable);
    }
    if (!changed.isEmpty())
        emitChanged(kPlayerInterface, changed);
}

void MprisPlayer::emitChanged(const QString& interface, const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The arguments follow the PropertiesChanged layout: interface name, map of changed values,
    // then invalidated names, left empty because each change carries its value.
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace tw::mpris
