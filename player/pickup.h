// Player collisions and pickups: what the ship does with the first sprite that touches it.
#pragma once

struct SPRITE;

// Handles the first touching sprite of the mask: a bonus is applied, a boss part is ignored,
// anything else hits the ship.
void player_collide(SPRITE *ship, int mask);
