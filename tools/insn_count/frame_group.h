// What a frame of a played-back session shows, for the tables of real frames: "screens" (everything
// around the game, the frame that sets a stage up included), "paused", "stage N" or "boss N". A
// frame's group is what the game is at when the frame starts.
#pragma once

#include <string>

#include "core/state.h"
#include "frontend/menu.h"
#include "player/player.h"
#include "sprite/sprite.h"

inline std::string frame_group()
{
    if (state_main != ST_PLAYING && !(state_main == ST_MENU && state_sub == MENU_PAUSE))
        return "screens";
    int level = 0;
    std::string boss;
    for (const SPRITE *s = sprites; s != nullptr; s = s->next) {
        if (s == player && s->type == SP_PLAYER && s->data != nullptr)
            level = static_cast<const PLAYER *>(s->data)->level;
        if (s->type == SP_EN_BOSS01 || s->type == SP_EN_BOSS02 || s->type == SP_EN_BOSS03)
            boss = "boss " + std::to_string(s->type - SP_EN_BOSS01 + 1);
    }
    if (state_main == ST_MENU)
        return "paused";
    // The frame that sets the stage up has no ship yet.
    if (level == 0)
        return "screens";
    return boss.empty() ? "stage " + std::to_string(level) : boss;
}
