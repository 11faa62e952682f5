/*
 * Forwards every call and property read on the two MPRIS adaptors to the MprisPlayer they share,
 * which holds the host callbacks; the adaptors keep no state beyond that pointer.
 */
#include "app/mpris/MprisAdaptors.h"

#include "app/mpris/MprisPlayer.h"

namespace tw::mpris {

RootAdaptor::RootAdaptor(MprisPlayer* player, QObject* object)
    : QDBusAbstractAdaptor(object), m_player(player)
{
}

void RootAdaptor::Raise()
{
    m_player->Raise();
}

void RootAdaptor::Quit()
{
    m_player->Quit();
}

PlayerAdaptor::PlayerAdaptor(MprisPlayer* player, QObject* object)
    : QDBusAbstractAdaptor(object), m_player(player)
{
}

QString PlayerAdaptor::playbackStatus() const
{
    // The enum goes out as StatusText's string form, which the PlaybackStatus property carries.
    return StatusText(m_player->status());
}

QVariantMap PlayerAdaptor::metadata() const
{
    return m_player->metadata();
}

bool PlayerAdaptor::canPlay() const
{
    return m_player->canPlay();
}

void PlayerAdaptor::Pause()
{
    m_player->Pause();
}

void PlayerAdaptor::PlayPause()
{
    m_player->PlayPause();
}

void PlayerAdaptor::Stop()
{
    m_player->Stop();
}

void PlayerAdaptor::Play()
{
    m_player->Play();
}

} // namespace tw::mpris
