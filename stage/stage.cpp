// The stage loop: starts a game, fires the level script on the stage clock, moves on after a boss,
// draws the frame and ends the game after the last life.
#include "stage/stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "core/state.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "enemies/ground.h"
#include "platform/clock.h"
#include "player/player.h"
#include "player/status.h"
#include "sound/sound.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/enemy_kinds.h"
#include "stage/level.h"
#include "stage/practice.h"

// Runs a game frame by frame on a clock counted from stage_start_ticks. stage_start must come
// first: it adds the player, sets the clock and loads the scripts that stage_work then fires as
// their times come. A beaten boss restarts the clock for the next level. Once no lives are left,
// stage_work hands over to stage_lost, which counts death_delay down before the game-over state.
int32_t last_score = 0;
uint32_t stage_start_ticks = 0;
int32_t death_delay = 0;

void stage_reset()
{
    last_score = 0;
    stage_start_ticks = 0;
    death_delay = 0;
}

namespace {

constexpr int32_t DEATH_DELAY_FRAMES = 100;
constexpr int ALL_SPRITES = 0xff00;
// Tenths of a second the last stage runs before the game ends.
constexpr uint32_t LAST_LEVEL_TIME = 605;

uint32_t stage_time()
{
    // Whole tenths of a second, the unit of an entry's time: 250 ticks after the start give 2.
    return (plat_ticks() - stage_start_ticks) / 100;
}

void level_start(int32_t level)
{
    if (level_episode_start(level) == 0)
        logmsg(LOG_WARN, "no entrys for level %d", level);
}

void stage_background(int32_t param, int level)
{
    int kind = BG_CLOUDS;
    switch (param) {
    case 0:
        kind = BG_CLOUDS;
        break;
    case 1:
        kind = BG_BLACK;
        break;
    case 2:
        kind = BG_TILED;
        break;
    default:
        logmsg(LOG_WARN, "unknown background %d, using clouds", param);
        break;
    }
    bg_destroy();
    bg_init(kind, level);
}

void stage_ground_object(const LEVEL_ENTRY *e)
{
    if (strcmp(e->name, "BGPANEL2") == 0) {
        bgpanel2_add(std::min(e->param, GROUND_PARAM_MAX), e->command);
    } else if (strcmp(e->name, "BGPANEL") == 0) {
        bgpanel_add(std::min(e->param, GROUND_PARAM_MAX), e->command);
    } else if (strcmp(e->name, "GROUNDER") == 0) {
        grounder_add(std::min(e->param, GROUND_PARAM_MAX), e->command);
    } else {
        logmsg(LOG_WARN, "unknown command '%c' in levelfile", e->command);
    }
}

// The world runs on after the last life, then the game ends.
void stage_lost(PLAYER *p)
{
    player->flags &= ~SF_VISIBLE;
    if (death_delay > 0) {
        death_delay--;
        bg_work();
        controller_work();
        sprite_work(ALL_SPRITES);
        sprite_display(ALL_SPRITES);
        status_line();
        return;
    }
    // Reached on the call after the count ran out: 100 calls keep the world moving, the 101st ends
    // the game.
    if (death_delay == 0) {
        bg_destroy();
        last_score = p->score;
        controller_remove_all();
        sprite_remove_all(ALL_SPRITES);
        set_state(ST_GAMEOVER, 0, 1);
    }
}

}  // namespace

void stage_start()
{
    death_delay = DEATH_DELAY_FRAMES;
    controller_remove_all();
    player_add();
    // After player_add, which makes the player it changes, and before level_start, which reads the
    // level it may have set.
    practice_apply(*player_data());
    stage_start_ticks = plat_ticks();
    level_episode_read();
    level_start(player_data()->level);
}

void stage_work()
{
    if (state_main != ST_PLAYING || state_init == 1) {
        return;
    }
    uint32_t t = stage_time();
    PLAYER *p = player_data();
    if (p->lives <= 0) {
        stage_lost(p);
        return;
    }

    if (keys[keymap[KEY_ESCAPE]]) {
        set_state(ST_MENU, 1, 1);
    }
    for (LEVEL_ENTRY *e = level_entries; e; e = e->next) {
        // done makes each entry fire once. The loop does not stop at a later entry, so the list
        // need not be sorted by time.
        if (e->done == 0 && e->time <= t) {
            stage_run_entry(e, p->level);
            e->done = 1;
        }
    }
    if (p->bossmode == BOSS_DEFEATED) {
        p->bossmode = BOSS_NONE;
        stage_start_ticks = plat_ticks();
        p->level++;
        // Taken again for the test below: a boss beaten at 700 would otherwise end a last level
        // just entered, as 700 > 605. The new level's entries first fire on the next frame, since
        // their loop has already run.
        t = stage_time();
        sound_play(SND_BOSSDST);
        char music[16];
        snprintf(music, sizeof(music), "stage%d", p->level);
        music_play(music);
        level_start(p->level);
    }
    if (p->level == LAST_LEVEL && t > LAST_LEVEL_TIME) {
        logmsg(LOG_DEBUG, "sorry, no more levels in this alpha-version");
        // The next call finds no lives and goes to stage_lost, so this ending gets the same delay
        // as a death.
        p->lives = 0;
        return;
    }

    // Everything moves before anything is drawn; controllers act after drawing, the status line goes on top.
    bg_work();
    sprite_work(ALL_SPRITES);
    sprite_display(ALL_SPRITES);
    controller_work();
    status_line();
}

void stage_run_entry(LEVEL_ENTRY *e, int level)
{
    switch (e->command) {
    case 'E':
        if (!enemy_add(e->name, e->param)) {
            logmsg(LOG_WARN, "unknown enemy '%s'", e->name);
        }
        break;
    case 'T':
        level_text_add(e->name, std::min(e->param, TEXT_Y_MAX));
        break;
    case 'B':
        stage_background(e->param, level);
        break;
    default:
        stage_ground_object(e);
        break;
    }
}

void stage_clock_resume(uint32_t pause_start)
{
    // Moves the start on by the length of the pause. Start 1000, paused at 4000, continued at
    // 9000: the start becomes 6000 and the stage time is still 30.
    stage_start_ticks += plat_ticks() - pause_start;
}
