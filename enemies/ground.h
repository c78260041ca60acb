// Ground objects: decorative panels and ground turrets that scroll down with the ground.
#pragma once

#include <cstdint>

struct SPRITE;

// One record for all three kinds; `score` and `health` are the ENEMY header.
struct GROUND {
    int32_t score;
    int32_t health;
    int32_t state;  // GROUNDER: 0 before its shot, 1 after
    float speed;    // pixels per frame unit
};

// p is a position code: x = p / 1000, the bottom edge p % 1000 pixels above the screen.
// The command character is the scroll-speed digit.
void bgpanel_add(int32_t p, char command);
void bgpanel2_add(int32_t p, char command);
void grounder_add(int32_t p, char command);

// The scroll speed of a command character: '1' to '9' give 0.2 to 1.8, anything else 1.0.
[[nodiscard]] float ground_speed(char command);

void bgpanel_move(SPRITE *s);
void grounder_move(SPRITE *s);
