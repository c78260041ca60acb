// The pilot: plays one stage through the real main loop like a person would. It sees only the visible
// sprites and their boxes, reacts to what it saw some frames ago, steers the stick at the ship's own
// speed, holds fire, dodges shots and enemies heading for it and picks up bonus items when safe.
#pragma once

#include <cstdint>
#include <string>

struct PILOT_SETTINGS {
    int stage = 1;               // the stage played, 1 to 5, from a fresh ship
    int difficulty = 0;          // 0 EASY, 1 MEDIUM, 2 HARD, as chosen on the options page
    int run = 0;                 // tells runs apart: when NEW GAME is pressed and how long the frames are
    bool still = false;          // the ship never moves, only fires
    int reaction = 10;           // frames between what is on screen and the pilot acting on it
    double give_up_s = 300.0;    // stage seconds after which the run ends undecided
    std::string screenshot_dir;  // where the screen is saved when a life is lost; empty for none
    bool log_losses = false;     // print each lost life's time and the nearest threat to standard error
};

struct PILOT_RESULT {
    bool reached_boss = false;   // the stage's boss appeared (stage 5: the stage ran out) with lives left
    bool defeated_boss = false;  // the boss was destroyed (stage 5: the stage ran out)
    double survival_s = 0.0;     // stage seconds played: until the last life, the boss's end or giving up
    int lives_lost = 0;
    double boss_s = 0.0;     // stage seconds at which the boss appeared
    int lives_at_boss = 0;   // lives left when it appeared
    int weapon_at_boss = 0;  // the weapon level then
};

// Starts the program (game_init through the runner: once per process), goes through the
// splash, title and main menu, and plays the stage.
PILOT_RESULT pilot_run(const PILOT_SETTINGS &settings);
