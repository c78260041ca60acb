// A recorder of the sound effects the game starts, for tests that check what is heard and when.
#pragma once

#include <array>

#include "sound/sound.h"

// Effect starts, by effect id.
using SOUND_PLAYS = std::array<int, SND_COUNT>;

// Starts recording (opening the sound first if the game has not; the data directory must hold the
// effects). The mixer stays paused from here on: nothing is heard and no effect ends by itself, so
// every start is seen.
void sound_record_start();
// The effects started since the last start or take, and silence on their channels again.
[[nodiscard]] SOUND_PLAYS sound_record_take();
