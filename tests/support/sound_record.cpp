// The sound-play recorder: the mixer is paused, so an effect that was started stays on its channel
// until the recorder halts it. A start on an idle channel leaves it playing; a start on a busy one
// first cuts what plays there, which the mixer reports at once through its channel-finished callback.
#include "tests/support/sound_record.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

SOUND_PLAYS cuts{};
bool halting = false;

void channel_finished(int channel)
{
    if (!halting && channel >= 0 && channel < SND_COUNT)
        cuts[channel]++;
}

void silence()
{
    halting = true;
    Mix_HaltChannel(-1);
    halting = false;
    cuts.fill(0);
}

}  // namespace

void sound_record_start()
{
    if (!sound_enabled)
        sound_init();
    ASSERT_TRUE(sound_enabled) << "no sound effects to record";
    SDL_PauseAudio(1);
    Mix_ChannelFinished(channel_finished);
    silence();
}

SOUND_PLAYS sound_record_take()
{
    SOUND_PLAYS plays = cuts;
    for (int id = 0; id < SND_COUNT; id++)
        plays[id] += Mix_Playing(id) ? 1 : 0;
    silence();
    return plays;
}
