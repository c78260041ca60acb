// Every picture the generator writes for an episode (fonts aside), with the frame count the game cuts it into.
#pragma once

#include <array>
#include <string_view>

// Compile-time table that ties a picture's file name to its frame count and its use of the colour
// key. The contact sheet tool copies the entries into a map by name, divides a picture's width by
// the frame count to get the width of one frame, and uses the key flag to decide whether black
// shows as transparent. Frames therefore lie side by side in a single row.
struct PictureInfo {
    // Bare file name with its extension, looked up by exact match. The view owns nothing; the
    // entries below point at string literals, which live as long as the program.
    std::string_view name;
    // At least 1 in the entries below. A 320 pixel wide picture with 16 frames gives frames 20
    // pixels wide.
    int frames;
    bool keyed;  // drawn with the colour key 0; JPEG pictures never are
};

// The size is written out, so a new entry needs the count raised with it: one entry too many does
// not compile, while a count set too high leaves a tail entry with an empty name and 0 frames.
inline constexpr std::array<PictureInfo, 81> picture_list = {{
    {"12side.png", 19, true},      {"quandrel.png", 1, true},
    {"badguy.png", 9, true},       {"bgpanel.png", 3, true},
    {"bgpanel2.png", 1, true},     {"bonus_f.png", 16, true},
    {"bonus_p.png", 16, true},     {"bonus_s.png", 16, true},
    {"bonus_h.png", 9, true},      {"bonus_x.png", 16, true},
    {"boss01-lo.png", 2, true},    {"boss01-lu.png", 2, true},
    {"boss01-mo.png", 2, true},    {"boss01-mu.png", 2, true},
    {"boss01-ro.png", 2, true},    {"boss01-ru.png", 2, true},
    {"boss02_v2.png", 9, true},    {"boss02_v2x.png", 9, true},
    {"boss03-lo.png", 2, true},    {"boss03-lu.png", 2, true},
    {"boss03-mo.png", 2, true},    {"boss03-mu.png", 2, true},
    {"boss03-ro.png", 2, true},    {"boss03-ru.png", 2, true},
    {"bshoot.png", 18, true},      {"coin.png", 20, true},
    {"crusher.png", 15, true},     {"cshoot.png", 18, true},
    {"cube.png", 16, true},        {"ex.png", 29, true},
    {"eyefo.png", 15, true},       {"fireball.png", 1, true},
    {"fireball1.png", 11, true},   {"firebomb.png", 1, true},
    {"grounder.png", 9, true},     {"iris.png", 11, true},
    {"homing.png", 20, true},      {"qorv.png", 1, true},
    {"killray-b.png", 12, true},   {"killray-r.png", 12, true},
    {"kugel.png", 1, true},        {"moon.jpg", 1, false},
    {"plasma.png", 1, true},       {"plasmaball.png", 11, true},
    {"plus1000.png", 1, true},     {"rotating_rocket.png", 20, true},
    {"rwingx.png", 37, true},      {"ship-med.png", 11, true},
    {"speed.png", 1, true},        {"tr_blue.png", 6, true},
    {"tr_red.png", 6, true},       {"tr_green.png", 6, true},
    {"target.png", 1, true},       {"weapon.png", 1, true},
    {"wolke01_1.png", 1, true},    {"wolke02_1.png", 1, true},
    {"wolke03_1.png", 1, true},    {"wolke01_2.png", 1, true},
    {"wolke02_2.png", 1, true},    {"wolke03_2.png", 1, true},
    {"wolke01_3.png", 1, true},    {"wolke02_3.png", 1, true},
    {"wolke03_3.png", 1, true},    {"wolke01_4.png", 1, true},
    {"wolke02_4.png", 1, true},    {"wolke03_4.png", 1, true},
    {"wolke01_5.png", 1, true},    {"wolke02_5.png", 1, true},
    {"wolke03_5.png", 1, true},    {"back1.jpg", 1, false},
    {"back2.jpg", 1, false},       {"back3.jpg", 1, false},
    {"back4.jpg", 1, false},       {"back5.jpg", 1, false},
    {"ming.png", 36, true},        {"tshoot.png", 6, true},
    {"protectball.png", 11, true}, {"boss02_w.png", 36, true},
    {"plate.png", 1, true},        {"extra.png", 1, true},
    {"energy.png", 1, true},
}};
