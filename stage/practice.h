// Stage practice: every game of the run starts at a chosen stage, perhaps with a chosen weapon, and
// its score stays off the high-score table. Off unless the player asks for it.
#pragma once

#include <cstdint>
#include <string>

struct PLAYER;

inline constexpr int32_t PRACTICE_STAGE_MAX = 5;

struct PRACTICE {
    // 0: no practice; 1 to PRACTICE_STAGE_MAX: the stage every game starts at.
    int32_t stage = 0;
    // -1: the new ship's own weapon; else one of WP_*.
    int32_t weapon = -1;
};

extern PRACTICE practice;

// No practice, as a program starts.
void practice_reset();
bool practice_on();
// A new ship at the practised stage with the chosen weapon; nothing changes without practice.
void practice_apply(PLAYER &p);

// The weapon a name ("plasma", "2x-plasma", ... "killray") or its number 0 to 6 stands for; -1 for
// neither.
int32_t practice_weapon_from_name(const std::string &name);
// The names accepted, for messages: "plasma, 2x-plasma, ...".
std::string practice_weapon_names();

// As a recording keeps it: "stage=N weapon=W"; "" without practice.
std::string practice_text(const PRACTICE &p);
// Reads practice_text's form; false for anything else.
bool practice_parse(const std::string &text, PRACTICE &out);
