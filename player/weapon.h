// Player weapons: the main weapon's volleys, the firebomb ring, the shield balls and shot_hit.
#pragma once

#include <array>
#include <cstdint>

struct SPRITE;

// On a plasma, fireray, killray or firebomb shot.
struct PL_SHOT {
    int32_t damage;
    int32_t angle;
    float speed;
    float anim_time;
};

struct PL_SHIELD_BALL {
    float angle;
    int32_t radius;
    float angle_speed;
};

// Chooses the next killray's picture.
// Kept: never reset, so a new game goes on from the last one.
extern int32_t killray_toggle;
// As a program starts with it, and no boss's hit handler given yet.
void weapon_reset();

// One volley builder per main-weapon level, called by player_steer.
void plasma_fire(SPRITE *ship);
void plasma_2x_fire(SPRITE *ship);
void plasma_4x_fire(SPRITE *ship);
void fireray_fire(SPRITE *ship);
void fireray_2x_fire(SPRITE *ship);
void fireray_4x_fire(SPRITE *ship);
void killray_fire(SPRITE *ship);

inline constexpr int WEAPON_LEVELS = 7;
using VOLLEY_FN = void (*)(SPRITE *ship);
// Indexed by the PLAYER's `weapon`.
extern const std::array<VOLLEY_FN, WEAPON_LEVELS> volleys;
inline constexpr std::array<float, WEAPON_LEVELS> weapon_cooldown = {5.0f, 5.0f, 5.0f, 4.0f, 4.0f, 4.0f, 4.0f};

// The ring of 71 fireballs around `player`.
void firebomb_fire();
// The shield's eight balls around `player`.
void shield_add();

void shot_move(SPRITE *s);
void killray_move(SPRITE *s);
void firebomb_move(SPRITE *s);
void shield_move(SPRITE *s);

// The hit points a player shot takes: its record's first field, overwhelming for a shield ball.
[[nodiscard]] int32_t shot_damage(const SPRITE *shot);

// Damages the first enemy the shot touches; with sweep it also removes a touched enemy shot.
void shot_hit(SPRITE *shot, int remove_on_hit, int sweep);

// What a shot does to an enemy whose hits are its own (a boss, which counts its damage by part):
// called by shot_hit in place of the damage to its ENEMY record.
using SHOT_HIT_FN = void (*)(SPRITE *enemy, SPRITE *shot);
// Each boss gives its handler for its sprite type as it comes on; a later one for a type replaces it.
void shot_hit_handler(int32_t type, SHOT_HIT_FN hit);
