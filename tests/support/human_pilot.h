// The human pilot's eyes and hands (see pilot.h): what the screen shows, and the choices of a person
// who looks at it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

enum class SEEN_KIND : uint8_t { SHOT, ENEMY, GROUND, BONUS };

// Something drawn on the screen: its box and how much of it shows. `id` and `type` are the sprite's,
// for the loss statistics only: the human pilot judges by kind, box and what shows.
struct SCREEN_OBJECT {
    SEEN_KIND kind;
    float x, y;
    int32_t w, h;
    int32_t pixels;  // its drawn pixels on the screen
    int32_t shown;   // of those, the ones no later-drawn sprite covers
    int32_t under_higher;  // the ones a sprite of a higher priority covers
    int32_t cover_type;    // the type and size of one such sprite
    int32_t cover_w, cover_h;
    int32_t id;
    int32_t type;
};

// The visible enemies, enemy shots and bonus items as the last frame drew them, in drawing order,
// with the pixels of each that later-drawn sprites (texts, explosions, markers, ...) leave showing.
std::vector<SCREEN_OBJECT> screen_objects();

struct STICK {
    int dx, dy;
};

struct HUMAN_PILOT {
    explicit HUMAN_PILOT(uint32_t seed) : luck(seed) {}
    // The pilot's own luck: the game's rand() stays the game's.
    std::mt19937 luck;
    struct LOOK {
        uint32_t ms;
        std::vector<SCREEN_OBJECT> seen;
    };
    std::vector<LOOK> looks;  // the last half second, oldest first
    STICK held{0, 0};
    uint32_t burst_end_ms = 0;
};

// Remembers what the screen showed at `ms` (screen_objects of that frame).
void human_look(HUMAN_PILOT &h, uint32_t ms, std::vector<SCREEN_OBJECT> seen);
// The stick position at `ms`, for a ship at (x, y) of w x h moving `px_per_ms` while pushed.
STICK human_stick(HUMAN_PILOT &h, uint32_t ms, float x, float y, int w, int ship_h, float px_per_ms);
