#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace tw::mpris {

enum class PlaybackStatus { Stopped, Playing, Paused };

// What the player needs from the program: the reading commands and the
// state they change. Asked at every request, never cached.
struct PlayerHost
{
    std::function<PlaybackStatus()> status;
    std::function<QString()> title; // the current document's name
    std::function<bool()> canSpeak; // Speak is available now
    std::function<void()> speak;
    std::function<void()> togglePause;
    std::function<void()> stop;
    std::function<void()> raise;
    std::function<void()> quit;
};

inline constexpr char kServiceName[] = "org.mpris.MediaPlayer2.tellwick";
inline constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

QString StatusText(PlaybackStatus status); // "Playing", "Paused", "Stopped"

// The reading as an MPRIS media player on the session bus. Play speaks
// the current document (or resumes), Pause pauses, PlayPause toggles,
// Stop stops; the status and the title follow the program through
// Refresh(), which tells the desktop what changed.
class MprisPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MprisPlayer(PlayerHost host, QObject* parent = nullptr);
    ~MprisPlayer() override;

    // Registers the player on the session bus. False, with the reason, when
    // there is no session bus or the name is taken; the program runs on
    // without media controls then. Never starts a bus of its own.
    bool Register(QString* reason = nullptr);
    bool isRegistered() const { return m_registered; }

    // Sends PropertiesChanged for whatever differs from the last report.
    void Refresh();

    // The operations of org.mpris.MediaPlayer2.Player (called by the adaptor).
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Raise();
    void Quit();

    PlaybackStatus status() const;
    QString title() const;
    bool canPlay() const;
    QVariantMap metadata() const;

private:
    void emitChanged(const QString& interface, const QVariantMap& changed);

    PlayerHost m_host;
    bool m_registered = false;
    PlaybackStatus m_reportedStatus = PlaybackStatus::Stopped;
    QString m_reportedTitle;
    bool m_reportedCanPlay = false;
};

// Whether a session bus is there to be used without starting one (the
// address variable, or the user's bus socket in the runtime folder).
bool SessionBusAvailable();

} // namespace tw::mpris
