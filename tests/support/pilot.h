// The pilots: they play the game through the real main loop with the test clock and joystick events.
// The expert sees the visible sprites and their boxes about ten frames late, steers the stick at the
// ship's own speed every frame and leads its targets. The human plays as a person does: it sees only
// what is drawn on the screen (a sprite under another one is hidden where it is covered), reacts after
// 150 to 250 ms, reads motion from two looks 100 ms apart with a person's errors, moves in short bursts
// in eight directions, aims at where a target is with a few pixels' error, holds fire, takes bonus
// items it judges safe and stays in the lower third of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class PILOT_KIND { EXPERT, HUMAN };

struct PILOT_SETTINGS {
    PILOT_KIND kind = PILOT_KIND::EXPERT;
    int stage = 1;               // the stage played, 1 to 5, from a fresh ship; 0 plays the whole game
    int difficulty = 0;          // 0 EASY, 1 MEDIUM, 2 HARD, as chosen on the options page
    int run = 0;                 // tells runs apart: when NEW GAME is pressed, the frame times, the pilot's luck
    bool still = false;          // the ship never moves, only fires
    int reaction = 10;           // the expert's frames between what is on screen and acting on it
    double give_up_s = 300.0;    // stage seconds after which the run ends undecided
    std::string episode;         // names the screenshots
    std::string screenshot_dir;  // where the screen two frames before a lost life is saved; empty for none
    bool log_losses = false;     // print each lost life's time and what took it to standard error
};

constexpr int PILOT_STAGES = 5;

// One stage of a run. "Before the boss" runs from the stage's start to the boss's appearance (stage 5,
// which has none: to its end); "boss" from then to its end or the run's.
struct PILOT_STAGE {
    bool entered = false;
    bool boss_seen = false;
    bool boss_defeated = false;  // stage 5: it ran out with lives left
    double before_s = 0.0;
    int lost_before = 0;
    double boss_s = 0.0;
    int lost_boss = 0;
};

struct PILOT_RESULT {
    std::array<PILOT_STAGE, PILOT_STAGES> stages{};
    bool reached_boss = false;    // the played stage's boss appeared (stage 5: it ran out) with lives left
    bool defeated_boss = false;   // the played stage's boss was destroyed (stage 5: it ran out)
    bool finished = false;        // the whole game played to the end of stage 5 with lives left
    double survival_s = 0.0;      // seconds played, all stages together
    int lives_lost = 0;
    int first_minute_lost = 0;    // lives lost in the first 60 s of the first stage played
    double first_loss_s = -1.0;   // stage seconds of the first life lost (-1: none)
    int hidden_losses = 0;        // lives lost to a sprite drawn partly under a higher-priority one
    int quarter_hidden_losses = 0;  // of those, the ones where it was a quarter or more under it
    int weapon_at_boss = 0;       // the weapon level when the played stage's boss appeared
    int lives_at_boss = 0;
};

// Starts the program (game_init through the runner: once per process), goes through the
// splash, title and main menu, and plays the stage or the game.
PILOT_RESULT pilot_run(const PILOT_SETTINGS &settings);
