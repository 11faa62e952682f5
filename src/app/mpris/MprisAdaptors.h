/*
 * Declares the two D-Bus adaptors that QtDBus exports for the object they are built on, one for
 * each MPRIS interface. Both hold the same MprisPlayer pointer and route commands and live
 * property reads to it. MprisPlayer's constructor makes itself their parent object, so they live
 * as long as the player does. Fixed answers are given inline: no track list, no seeking, rate and
 * volume 1.0, position 0.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace tw::mpris {

class MprisPlayer;

// org.mpris.MediaPlayer2: who the player is.
class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    RootAdaptor(MprisPlayer* player, QObject* object);

    // CanQuit and CanRaise are true because Quit and Raise are passed on to the host.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tellwick"); }
    QString desktopEntry() const { return QStringLiteral("tellwick"); }
    // Both lists are empty because OpenUri does nothing.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisPlayer* m_player;
};

// org.mpris.MediaPlayer2.Player: the reading as playback. One "track":
// the current document; no seeking, no rate, no volume control.
class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)

public:
    PlayerAdaptor(MprisPlayer* player, QObject* object);

    QString playbackStatus() const;
    // Rate, MinimumRate and MaximumRate all read this, so clients see the rate pinned at 1.0; no
    // property here has a setter.
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool canPlay() const;
    // Shared readers for several fixed capabilities: yes serves CanPause and CanControl, no serves
    // CanGoNext, CanGoPrevious and CanSeek.
    bool yes() const { return true; }
    bool no() const { return false; }

public Q_SLOTS:
    // Accepted but ignored, which matches CanGoNext and CanGoPrevious being false.
    void Next() {}
    void Previous() {}
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Seek, SetPosition and OpenUri accept their arguments and do nothing; CanSeek reads false.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisPlayer* m_player;
};

} // namespace tw::mpris
