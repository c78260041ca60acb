// The command line: what the player asked for when starting the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct OPTIONS {
    // Write the session to this file (empty: only the last session is kept).
    std::string record;
    // Play this recorded session instead of the pad.
    std::string replay;
    // With replay: headless, unpaced, checking every checkpoint.
    bool verify = false;
    // For this run: 1 full screen, 0 a window, -1 as the settings (or the build) say.
    int fullscreen = -1;
    // For this run: the window's enlargement, 0 as the settings (or the desktop) say.
    int scale = 0;
    // The attract demo on the idle title (also a setting).
    bool attract = false;
    // Stage practice: 0 none, else the stage every game starts at; the weapon -1 for the ship's own.
    int stage = 0;
    int weapon = -1;
    // With replay: the frame the viewer starts showing at (the frames before it run unseen).
    uint32_t from = 0;
    // Leave joystick 0 closed: on a handheld whose launcher turns the buttons into keys, the pad's own
    // numbering would otherwise reach the game as the console's buttons as well.
    bool no_joystick = false;
};

extern OPTIONS options;

// What a parse leaves the program to do.
enum : int {
    OPTIONS_RUN = -1,
    OPTIONS_EXIT_OK = 0,
    OPTIONS_EXIT_USAGE = 2,
};

// Fills `into` from argv; --help and --version print to `out`, mistakes print a line and the usage
// to `err`. Returns OPTIONS_RUN, or the status the program should exit with at once.
int options_parse(int argc, char **argv, OPTIONS &into, FILE *out, FILE *err);

// The usage text, as --help prints it.
void options_usage(FILE *to, const char *program);
