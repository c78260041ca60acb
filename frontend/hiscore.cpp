// High scores: the five-place table, its file in the data directory and its two screens.
#include "frontend/hiscore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/session.h"
#include "core/state.h"
#include "core/support.h"
#include "frontend/font.h"
#include "frontend/screen_copy.h"
#include "sprite/sprite.h"
#include "stage/stage.h"

std::array<HISCORE, 5> hiscores;

namespace {

// A name of blanks only (the name entry left empty) cannot be read back by "%s", so it is
// written as this character, which the name entry cannot type; reading turns it back into
// the four blanks the name entry left.
constexpr char blank_name_mark[] = "_";
constexpr char blank_name[] = "    ";
// A byte of a name in the file that the table's font has no glyph for (a NUL, a control or
// lower-case letter, a byte above 0x7F) loads as this one, which it shows and which saves back as it is.
constexpr char unshown_mark = '?';

constexpr char hiscore_name[] = "highscore.txt";

bool name_is_blank(const char *name)
{
    for (const char *p = name; *p != '\0'; p++)
        if (*p != ' ')
            return false;
    return true;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// The next character that is not white space, or EOF.
int skip_space(FILE *f)
{
    int c;
    while ((c = std::getc(f)) != EOF && is_space(c)) {
    }
    return c;
}

// Reads the next word of the file as a name: the first seven bytes of it are kept, the rest of
// the word is skipped, so the number after it still belongs to this entry.
bool read_name(FILE *f, HISCORE &h)
{
    int c = skip_space(f);
    if (c == EOF)
        return false;
    char word[sizeof h.name] = {};
    size_t n = 0;
    for (; c != EOF && !is_space(c); c = std::getc(f))
        if (n < sizeof word - 1)
            word[n++] = static_cast<char>(c);
    if (c != EOF)
        std::ungetc(c, f);
    if (std::strcmp(word, blank_name_mark) == 0) {
        std::strcpy(h.name, blank_name);
        return true;
    }
    for (size_t i = 0; i < n; i++)
        h.name[i] = font_has_glyph(FONT_06, word[i]) ? word[i] : unshown_mark;
    h.name[n] = '\0';
    return true;
}

// A decimal number as "%d" reads it (white space, a sign, digits), except that one beyond the
// range of a score saturates at INT32_MIN or INT32_MAX instead of wrapping, so the table keeps its order.
bool read_score(FILE *f, int32_t &score)
{
    int c = skip_space(f);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(f);
    if (!is_digit(c)) {
        if (c != EOF)
            std::ungetc(c, f);
        return false;
    }
    // Magnitudes up to 2^31 fit, so both ends of the range come out exact.
    constexpr int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t v = 0;
    for (; is_digit(c); c = std::getc(f))
        v = std::min(v * 10 + (c - '0'), limit);
    if (c != EOF)
        std::ungetc(c, f);
    score = static_cast<int32_t>(negative ? -v : std::min(v, int64_t(INT32_MAX)));
    return true;
}

using TABLE = std::array<HISCORE, 5>;

// The table as this program last read or wrote it: what the table holds beyond it are this
// session's entries, which a save adds to the file as it is by then.
TABLE known_table;

void table_defaults(TABLE &t)
{
    for (int i = 0; i < 5; i++) {
        std::strcpy(t[i].name, "GP2X");
        t[i].score = 50000 - 10000 * i;
    }
}

void table_read(FILE *f, TABLE &t)
{
    for (HISCORE &h : t) {
        if (!read_name(f, h))
            break;
        int32_t score;
        if (read_score(f, score))
            h.score = score;
    }
}

void table_read_text(const std::string &text, TABLE &t)
{
    if (text.empty())
        return;
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (f == nullptr)
        return;
    table_read(f, t);
    std::fclose(f);
}

bool same_entry(const HISCORE &a, const HISCORE &b)
{
    return a.score == b.score && std::strcmp(a.name, b.name) == 0;
}

// The entries of `now` that `before` did not hold (each entry of `before` accounts for one equal one).
std::vector<HISCORE> new_entries(const TABLE &before, const TABLE &now)
{
    std::array<bool, 5> matched{};
    std::vector<HISCORE> added;
    for (const HISCORE &h : now) {
        size_t i = 0;
        while (i < before.size() && (matched[i] || !same_entry(before[i], h)))
            i++;
        if (i < before.size())
            matched[i] = true;
        else
            added.push_back(h);
    }
    return added;
}

// Each entry goes below those of the same score, as the name entry places a new score; what falls
// off the fifth place is gone.
void table_insert(TABLE &t, const HISCORE &h)
{
    size_t place = 0;
    while (place < t.size() && t[place].score >= h.score)
        place++;
    if (place == t.size())
        return;
    for (size_t i = t.size() - 1; i > place; i--)
        t[i] = t[i - 1];
    t[place] = h;
}

// The whole of a table, as highscore.txt holds it.
std::string table_text(const TABLE &t)
{
    std::string text;
    for (const HISCORE &h : t) {
        char line[32];
        std::snprintf(line, sizeof line, "%s %d\n", name_is_blank(h.name) ? blank_name_mark : h.name, h.score);
        text += line;
    }
    return text;
}

}  // namespace

void hiscore_defaults()
{
    table_defaults(hiscores);
    known_table = hiscores;
}

void hiscore_load()
{
    const SESSION_FILE f = session_file(hiscore_name);
    if (f.status == READ_DONE)
        table_read_text(f.bytes, hiscores);
    known_table = hiscores;
}

// Another program on the same folder may have saved since this one read the table: the file is
// read again as it is now, under a lock on its folder, and only this session's entries are added
// to what it holds. The new table is written to a file of its own and synced, and only then replaces the old
// one, so that a failed save, a crash or a power loss at any moment leaves one whole table or the
// other. The table shown stays this session's own, as a recording of it plays back.
void hiscore_save()
{
    if (!session_may_write())
        return;
    const std::string path = player_file(hiscore_name);
    FOLDER_LOCK lock = folder_lock(path);
    std::string text;
    std::string why;
    const FILE_READ read = read_file_limited(path, player_file_limit, text, why);
    // A table that is there but cannot be used is the player's to mend, not to be replaced.
    if (read != READ_REFUSED) {
        // Without a table there the whole of this one is written, as at a first start.
        TABLE merged = hiscores;
        if (read == READ_DONE) {
            table_defaults(merged);
            table_read_text(text, merged);
            for (const HISCORE &h : new_entries(known_table, hiscores))
                table_insert(merged, h);
        }
        const std::string merged_text = table_text(merged);
        if ((read == READ_DONE && merged_text == text) || write_file_atomically(path, merged_text))
            known_table = hiscores;
    }
    folder_unlock(lock);
}

HSC_TEXTS hsc_texts{};
int32_t hsc_finished = 0;
float hsc_hold = 0;
std::array<ENTRY_KEY, ENTRY_KEY_COUNT> entry_keys{};
int32_t entry_step = 0;
int32_t entry_cursor = 0;
char *entry_name = nullptr;
int32_t entry_len = 0;
float entry_angle = 0;

namespace {

SDL_Surface *hsc_background = nullptr;
SDL_Surface *entry_heading = nullptr;
SDL_Surface *entry_plate = nullptr;

constexpr int ENTRY_NAME_LEN = 4;
constexpr float HSC_HOLD_FRAME_UNITS = 200.0f;

void hsc_text_add(int i, const char *text, int font, float x0, float y0, float angle, float angle_speed)
{
    SDL_Surface *surface = font_render(text, font);
    SPRITE *s = sprite_add(surface, 1, 9, 1);
    s->flags |= SF_VISIBLE;
    s->type = SP_ETC;
    s->mover = hsc_text_move;
    auto *t = static_cast<HSC_TEXT *>(safe_malloc(sizeof(HSC_TEXT)));
    *t = HSC_TEXT{x0, y0, 0, angle, angle_speed, 300.0f, 1.0f, 0};
    s->data = t;
    hsc_texts.sprites[i] = s;
    hsc_texts.surfaces[i] = surface;
}

void draw_cell(const ENTRY_KEY &k, int dx, int dy)
{
    SDL_Surface *s = k.surface;
    SDL_Rect src{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    SDL_Rect dst{static_cast<Sint16>(static_cast<int>(k.x - s->w * k.zoom / 2) + dx),
                 static_cast<Sint16>(static_cast<int>(k.y - s->h * k.zoom / 2) + dy),
                 static_cast<Uint16>(static_cast<int>(k.zoom * s->w)),
                 static_cast<Uint16>(static_cast<int>(k.zoom * s->h))};
    blit_scaled(s, &src, screen, &dst);
}

void entry_release()
{
    for (ENTRY_KEY &k : entry_keys) {
        SDL_FreeSurface(k.surface);
        k.surface = nullptr;
    }
    SDL_FreeSurface(hsc_background);
    SDL_FreeSurface(entry_heading);
    hsc_background = nullptr;
    entry_heading = nullptr;
    unloadbmp_by_name("plate.png");
    entry_plate = nullptr;
}

// Returns false when OK was chosen: the screen is over and nothing more is drawn.
bool entry_read_keys()
{
    bool pressed = false;
    if (keys[keymap[KEY_LEFT]]) {
        entry_cursor = entry_cursor == 0 ? ENTRY_KEY_COUNT - 1 : entry_cursor - 1;
        pressed = true;
    }
    if (keys[keymap[KEY_RIGHT]]) {
        entry_cursor = entry_cursor == ENTRY_KEY_COUNT - 1 ? 0 : entry_cursor + 1;
        pressed = true;
    }
    if (keys[keymap[KEY_UP]]) {
        entry_cursor = entry_cursor < 10 ? entry_cursor + 30 : entry_cursor - 10;
        pressed = true;
    }
    if (keys[keymap[KEY_DOWN]]) {
        entry_cursor = entry_cursor >= 30 ? entry_cursor - 30 : entry_cursor + 10;
        pressed = true;
    }
    if (keys[keymap[KEY_FIRE]]) {
        pressed = true;
        int8_t code = entry_keys[entry_cursor].code;
        if (code == ENTRY_OK) {
            // Kept at once: a fault later in the session must not lose the new entry.
            hiscore_save();
            entry_release();
            set_state(ST_TITLE, 0, 1);
            return false;
        }
        if (code == ENTRY_DEL) {
            if (entry_len > 0) {
                entry_len--;
                entry_name[entry_len] = ' ';
            }
        } else if (entry_len <= ENTRY_NAME_LEN - 1) {
            entry_name[entry_len++] = static_cast<char>(code);
        }
    }
    if (pressed)
        entry_step = 20;
    return true;
}

}  // namespace

void hsc_show_init()
{
    char line[64];
    for (int i = 0; i < 5; i++) {
        std::snprintf(line, sizeof line, "%02d %s  %07d", i + 1, hiscores[i].name, hiscores[i].score);
        hsc_text_add(i, line, FONT_06, 10.0f + 4 * i, 120.0f + 25 * i, i % 2 == 0 ? 0.0f : 180.0f, 4.0f);
    }
    hsc_text_add(5, "TOP FIVE FIGHTERS", FONT_05, 10.0f, 90.0f, 0.0f, 5.0f);
    hsc_finished = 0;
    hsc_background = copy_of_screen();
    set_state(ST_HISCORE_SHOW, 1, 0);
}

void hsc_text_move(SPRITE *s)
{
    auto *t = static_cast<HSC_TEXT *>(s->data);
    if (t->done)
        return;
    s->x = static_cast<float>(t->x0 + std::cos(t->angle * std::numbers::pi / 180.0) * t->radius);
    s->y = t->y0;
    t->angle += t->angle_speed * frame_factor;
    if (t->angle >= 360.0f)
        t->angle -= 360.0f;
    if (t->mode == 0) {
        t->radius -= t->radius_step;
        if (t->radius <= 0.3f) {
            s->x = t->x0;
            s->y = t->y0;
            t->done = 1;
            hsc_finished++;
        }
    } else {
        t->radius += t->radius_step;
        if (t->radius >= 400.0f && (s->x < static_cast<float>(-s->w) || s->x > 320.0f)) {
            t->done = 1;
            hsc_finished++;
        }
    }
}

void hsc_show_work()
{
    if (state_main != ST_HISCORE_SHOW || state_init)
        return;
    SDL_BlitSurface(hsc_background, nullptr, screen, nullptr);
    if (keys_any())
        set_state(ST_HISCORE_SHOW, 4, 0);
    switch (state_sub) {
    case 1:
        if (hsc_finished == HSC_TEXT_COUNT) {
            hsc_hold = HSC_HOLD_FRAME_UNITS;
            set_state(ST_HISCORE_SHOW, 2, 0);
        }
        break;
    case 2:
        hsc_hold -= frame_factor;
        if (hsc_hold <= 0) {
            hsc_finished = 0;
            for (SPRITE *s : hsc_texts.sprites) {
                auto *t = static_cast<HSC_TEXT *>(s->data);
                t->mode = 1;
                t->done = 0;
            }
            set_state(ST_HISCORE_SHOW, 3, 0);
        }
        break;
    case 3:
        if (hsc_finished == HSC_TEXT_COUNT)
            set_state(ST_HISCORE_SHOW, 4, 0);
        break;
    case 4:
        for (int i = 0; i < HSC_TEXT_COUNT; i++) {
            hsc_texts.sprites[i]->type = SP_DELETE;
            SDL_FreeSurface(hsc_texts.surfaces[i]);
            hsc_texts.surfaces[i] = nullptr;
        }
        SDL_FreeSurface(hsc_background);
        hsc_background = nullptr;
        set_state(ST_TITLE, 0, 1);
        break;
    default:
        break;
    }
    sprite_work(SP_ETC);
    sprite_display(SP_ETC);
}

void hsc_entry_init()
{
    constexpr char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";
    for (int j = 0; j < ENTRY_KEY_COUNT; j++) {
        ENTRY_KEY &k = entry_keys[j];
        char text[4] = {};
        if (j < 38) {
            text[0] = symbols[j];
            k.code = static_cast<int8_t>(symbols[j]);
        } else if (j == 38) {
            std::strcpy(text, "DEL");
            k.code = ENTRY_DEL;
        } else {
            std::strcpy(text, "OK");
            k.code = ENTRY_OK;
        }
        k.surface = font_render(text, FONT_02);
        SDL_SetColorKey(k.surface, SDL_SRCCOLORKEY, 0);
        k.x = (j % 10) * 25 + 30;
        k.y = (j / 10) * 25 + 100;
        k.zoom = 0;
    }
    hsc_background = copy_of_screen();
    entry_step = -1;
    entry_cursor = -1;

    int place = 0;
    // Only a score above the fifth place comes here; a lower one still takes no more than the last place.
    while (place < 4 && hiscores[place].score >= last_score)
        place++;
    for (int i = 4; i > place; i--)
        hiscores[i] = hiscores[i - 1];
    hiscores[place].score = last_score;
    std::strcpy(hiscores[place].name, "    ");
    entry_name = hiscores[place].name;
    entry_len = 0;

    char heading[32];
    if (place == 0)
        std::strcpy(heading, "NEW HISCORE");
    else
        std::snprintf(heading, sizeof heading, "PLACE %d IN THE LIST", place + 1);
    entry_heading = font_render(heading, FONT_06);
    entry_plate = loadbmp("plate.png");
    set_state(ST_HISCORE_ENTRY, 1, 0);
}

void hsc_entry_work()
{
    if (state_main != ST_HISCORE_ENTRY || state_init)
        return;
    if (entry_step == -1) {
        for (ENTRY_KEY &k : entry_keys)
            k.zoom += 0.1f;
        if (entry_keys[0].zoom >= 3.0f)
            entry_step = -2;
    } else if (entry_step == -2) {
        for (ENTRY_KEY &k : entry_keys)
            k.zoom -= 0.1f;
        if (entry_keys[0].zoom <= 1.0f) {
            entry_step = 8;
            entry_cursor = 0;
        }
    } else if (--entry_step == 0) {
        entry_step = 8;
        if (!entry_read_keys())
            return;
    }
    hsc_entry_draw();
}

void hsc_entry_draw()
{
    SDL_BlitSurface(hsc_background, nullptr, screen, nullptr);
    SDL_Rect at{static_cast<Sint16>(screen->w / 2 - entry_heading->w / 2), 20, 0, 0};
    SDL_BlitSurface(entry_heading, nullptr, screen, &at);

    entry_angle += 15 * frame_factor;
    if (entry_angle > 360.0f)
        entry_angle -= 360.0f;

    for (int j = 0; j < ENTRY_KEY_COUNT; j++) {
        ENTRY_KEY &k = entry_keys[j];
        if (j == entry_cursor) {
            if (k.zoom <= 3.0f)
                k.zoom += 0.2f;
            continue;
        }
        draw_cell(k, 0, 0);
        if (entry_cursor >= 0 && k.zoom > 1.0f)
            k.zoom -= 0.05f;
    }
    if (entry_cursor >= 0) {
        double a = entry_angle * std::numbers::pi / 180.0;
        draw_cell(entry_keys[entry_cursor], static_cast<int>(10 * std::cos(a)), static_cast<int>(10 * std::sin(a)));
    }

    SDL_Rect plate_at{static_cast<Sint16>(screen->w / 2 - entry_plate->w / 2),
                      static_cast<Sint16>(235 - entry_plate->h), 0, 0};
    SDL_BlitSurface(entry_plate, nullptr, screen, &plate_at);

    SDL_Surface *name = font_render(entry_name, FONT_02);
    SDL_Rect src{0, 0, static_cast<Uint16>(name->w), static_cast<Uint16>(name->h)};
    SDL_Rect dst{static_cast<Sint16>(plate_at.x + 5), static_cast<Sint16>(plate_at.y + 5),
                 static_cast<Uint16>(2 * name->w), static_cast<Uint16>(2 * name->h)};
    blit_scaled(name, &src, screen, &dst);
    SDL_FreeSurface(name);
}
