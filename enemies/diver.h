// Divers and mines: DRAGER irises, BADGUY and XEV divers, and the MINE that bursts into fragments.
#pragma once

#include <cstdint>

struct SPRITE;

struct DRAGER {
    int32_t score;
    int32_t health;
    int32_t closing;  // 0 while the iris opens, 1 while it closes
    int32_t delay;    // frames per picture
    int32_t count;    // frames since the last picture change
    int32_t strength;
};

struct BADGUY {
    int32_t score;
    int32_t health;
    int32_t state;  // 0 diving, 1 leaving
    int32_t target_x;
    int32_t target_y;
    float speed;  // pixels per frame, frame_factor of the frame it was set included
    int32_t strength;
};

struct XEV {
    int32_t score;
    int32_t health;
    int32_t state;  // 0 diving, 1 leaving
    int32_t target_x;
    int32_t target_y;
    int32_t strength;
};

struct MINE {
    int32_t score;
    int32_t health;
    int32_t state;  // 0 approach, 1 armed, 2 about to burst
    int32_t target_x;
    int32_t target_y;
    int32_t timer;
    int32_t strength;
};

struct MINE_FRAGMENT {
    int32_t score;
    int32_t health;
    int32_t angle;  // degrees
    int32_t strength;
};

void drager_add(int32_t L);
void badguy_add(int32_t L);
void xev_add(int32_t L);
void mine_add(int32_t L);

void drager_move(SPRITE *s);
void badguy_move(SPRITE *s);
void xev_move(SPRITE *s);
void mine_move(SPRITE *s);
void mine_fragment_move(SPRITE *s);
void mine_burst(SPRITE *mine);
