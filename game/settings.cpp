// Settings kept between runs, read at start and written whenever the player changes one.
#include "game/settings.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "game/attract.h"
#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/pacing.h"
#include "core/session_files.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "sound/sound.h"

namespace {

struct SETTING_ROW {
    const char *name;
    uint32_t bit;
    int32_t SETTINGS::*value;
    int32_t low;
    int32_t high;
    // Values must be whole steps from `low`, as the volume buttons move in steps of 16.
    int32_t step;
};

constexpr std::array<SETTING_ROW, 7> rows = {{
    {"difficulty", SETTING_DIFFICULTY, &SETTINGS::difficulty, 0, 2, 1},
    {"fx_volume", SETTING_FX_VOLUME, &SETTINGS::fx_volume, 0, 4, 1},
    {"show_fps", SETTING_SHOW_FPS, &SETTINGS::show_fps, 0, 1, 1},
    {"volume", SETTING_VOLUME, &SETTINGS::volume, 0, 128, 16},
    {"fullscreen", SETTING_FULLSCREEN, &SETTINGS::fullscreen, 0, 1, 1},
    {"scale", SETTING_SCALE, &SETTINGS::scale, 1, 8, 1},
    {"attract", SETTING_ATTRACT, &SETTINGS::attract, 0, 1, 1},
}};

constexpr const char *file_name = "settings.txt";

SETTINGS current;
// Off until settings_load: the tests' sessions never read or write a settings file.
bool active = false;
// A file there that could not be used (unreadable, not a plain file, too large) or that the player
// made read-only is the player's to mend: it is not written over.
bool left_alone = false;

// How long settings changed outside play wait, so that a run of presses is written once.
constexpr uint32_t SETTLE_MS = 1000;
// Changed and not written yet, since changed_at (the unrecorded clock).
bool pending = false;
uint32_t changed_at = 0;
bool played = false;

void settings_write()
{
    pending = false;
    if (session_may_write() && !left_alone)
        write_file_atomically(player_file(file_name), settings_text(current));
}

// What changed is kept to be written (settings_frame, settings_flush).
void save_changed(uint32_t what)
{
    // Only what changed: a display asked for on the command line is for that run alone.
    current.known |= what;
    const SETTINGS now = {0, difficulty, fx_volume, show_fps, volume, plat_fullscreen(), current.scale, current.attract};
    for (const SETTING_ROW &row : rows)
        if (what & row.bit)
            current.*row.value = now.*row.value;
    pending = true;
    changed_at = plat_clock_unrecorded();
}

}  // namespace

std::string settings_text(const SETTINGS &s)
{
    std::string text;
    for (const SETTING_ROW &row : rows)
        if (s.known & row.bit)
            text += std::string(row.name) + " " + std::to_string(s.*row.value) + "\n";
    return text;
}

bool settings_parse(const std::string &text, SETTINGS &into)
{
    SETTINGS read;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line.erase(std::min(line.find('#'), line.size()));
        std::istringstream words(line);
        std::string name;
        long value = 0;
        std::string rest;
        if (!(words >> name))
            continue;
        if (!(words >> value) || (words >> rest))
            return false;
        for (const SETTING_ROW &row : rows) {
            if (name != row.name)
                continue;
            if (value < row.low || value > row.high || (value - row.low) % row.step != 0)
                return false;
            read.*row.value = static_cast<int32_t>(value);
            read.known |= row.bit;
        }
    }
    into = read;
    return true;
}

void settings_load()
{
    active = true;
    settings_listen(save_changed);
    current = SETTINGS{};
    pending = false;
    played = false;
    // Through the session: a recording being played brings the settings it started with.
    const SESSION_FILE f = session_file(file_name);
    left_alone = f.status == READ_REFUSED;
    if (f.status == READ_DONE && !settings_parse(f.bytes, current))
        current = SETTINGS{};
    if (current.known & SETTING_FULLSCREEN)
        plat_set_fullscreen(current.fullscreen);
    if (current.known & SETTING_SCALE)
        plat_set_window_scale(current.scale);
    // On when either the setting or --attract asks for it.
    if ((current.known & SETTING_ATTRACT) && current.attract != 0)
        attract_enable(true);
}

bool settings_active()
{
    return active;
}

void settings_apply()
{
    if (!active)
        return;
    if (current.known & SETTING_DIFFICULTY)
        difficulty = current.difficulty;
    if (current.known & SETTING_SHOW_FPS)
        show_fps = current.show_fps;
    if (current.known & SETTING_FX_VOLUME) {
        fx_volume = current.fx_volume;
        sound_set_fx_volume(fx_volume * 30);
    }
    if (current.known & SETTING_VOLUME)
        sound_set_volume(current.volume);
}

void settings_frame(bool in_play)
{
    const bool left_play = played && !in_play;
    played = in_play;
    if (pending && !in_play && (left_play || plat_clock_unrecorded() - changed_at >= SETTLE_MS))
        settings_write();
}

void settings_flush()
{
    if (pending)
        settings_write();
}
