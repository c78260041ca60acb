// The two high-score screens: the table display with its six swinging texts, and the name entry
// with its grid, cursor, DEL and OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/image_cache.h"
#include "frontend/hiscore.h"
#include "frontend/hiscore_screen.h"
#include "render/pixels.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/frontend/screen_world.h"

namespace {

// Builds a line from the live table: place in two digits, name, score padded to seven digits. Row
// 2 with "AB" and 123 gives "03 AB  0000123".
std::string line_text(int i)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d %s  %07d", i + 1, hiscores[i].name, hiscores[i].score);
    return text;
}

using HiscoreShow = ScreenTest;

TEST_F(HiscoreShow, ShowsTheFiveLinesAndTheHeadingAsWritten)
{
    // A short name and a small score show that names are not filled up to four letters and that
    // scores get leading zeros.
    name_set(hiscores[2], "AB");
    hiscores[2].score = 123;
    set_state(ST_HISCORE_SHOW, 0, 1);
    frame();
    const std::vector<std::string> lines = {"01 GP2X  0050000", "02 GP2X  0040000", "03 AB  0000123",
                                            "04 GP2X  0020000", "05 GP2X  0010000"};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(line_text(i), lines[i]);
        SurfacePtr expected(font_render(lines[i].c_str(), FONT_06));
        EXPECT_EQ(surface_hash(hsc_texts.surfaces[i]), surface_hash(expected.get())) << lines[i];
    }
    SurfacePtr heading(font_render("TOP FIVE FIGHTERS", FONT_05));
    EXPECT_EQ(surface_hash(hsc_texts.surfaces[5]), surface_hash(heading.get()));
    for (SPRITE *s : hsc_texts.sprites) {
        EXPECT_EQ(s->type, SP_ETC);
        EXPECT_EQ(s->priority, 9);
        EXPECT_TRUE(s->flags & SF_VISIBLE);
    }
}

TEST_F(HiscoreShow, TextsSwingInTogetherStandAndSwingOutThenTheTitle)
{
    set_state(ST_HISCORE_SHOW, 0, 1);
    frame();
    // Amplitude 300 at the start; the lines begin on alternate sides.
    EXPECT_FLOAT_EQ(hsc_texts.sprites[0]->x, 310.0f);
    EXPECT_FLOAT_EQ(hsc_texts.sprites[1]->x, 14.0f - 300.0f);
    EXPECT_FLOAT_EQ(hsc_texts.sprites[5]->x, 310.0f);

    EXPECT_EQ(frames_in(ST_HISCORE_SHOW, 1), 300);
    EXPECT_EQ(hsc_hold, 200.0f);
    for (int i = 0; i < 5; i++) {
        SPRITE *s = hsc_texts.sprites[i];
        // Exact comparison is meant: nothing of the swing may remain at rest. The last line stands
        // at 26, 220.
        EXPECT_EQ(s->x, 10.0f + 4 * i);
        EXPECT_EQ(s->y, 120.0f + 25 * i);
        EXPECT_EQ(mismatches_at(hsc_texts.surfaces[i], 10 + 4 * i, 120 + 25 * i), 0) << i;
    }
    EXPECT_EQ(hsc_texts.sprites[5]->x, 10.0f);
    EXPECT_EQ(hsc_texts.sprites[5]->y, 90.0f);

    EXPECT_EQ(frames_in(ST_HISCORE_SHOW, 2), 200);
    EXPECT_GT(frames_in(ST_HISCORE_SHOW, 3), 100);
    EXPECT_EQ(state_sub, 4);
    for (SPRITE *s : hsc_texts.sprites)
        EXPECT_TRUE(s->x < -s->w || s->x > 320.0f);
    frame();
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_init, 1);
    EXPECT_EQ(sprites, nullptr);
}

TEST_F(HiscoreShow, AnyKeyEndsItAtOnce)
{
    set_state(ST_HISCORE_SHOW, 0, 1);
    // 50 frames is well inside the 300-frame swing, so the key has to work before the texts stand.
    harness_run(50);
    hold_key(KEY_LEFT);
    frame();
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_init, 1);
    EXPECT_EQ(sprites, nullptr);
    for (SDL_Surface *s : hsc_texts.surfaces)
        EXPECT_EQ(s, nullptr);
}

struct PLACE_CASE {
    int32_t score;
    // Zero-based row; the heading counts from one, so place 1 goes with "PLACE 2 IN THE LIST".
    int place;
    const char *heading;
};

void PrintTo(const PLACE_CASE &c, std::ostream *os)
{
    *os << c.score << " at " << c.place + 1;
}

class HiscoreEntryPlace : public ScreenTest, public ::testing::WithParamInterface<PLACE_CASE> {};

TEST_P(HiscoreEntryPlace, TheNewScoreGoesBelowEqualOnesAndTheLastPlaceDropsOut)
{
    const PLACE_CASE &c = GetParam();
    std::vector<int32_t> scores = {50000, 40000, 30000, 20000, 10000};
    // The insertion makes six scores and the loop compares five, so the old last one drops out.
    // 40000 at place 2 expects 50000, 40000, 40000, 30000, 20000: the newcomer stands below its
    // equal.
    scores.insert(scores.begin() + c.place, c.score);
    last_score = c.score;
    set_state(ST_HISCORE_ENTRY, 0, 1);
    frame();
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(hiscores[i].score, scores[i]) << i;
        EXPECT_STREQ(hiscores[i].name, i == c.place ? "    " : "GP2X") << i;
    }
    // The same address, not just the same text: typing writes straight into the table row.
    EXPECT_EQ(entry_name, hiscores[c.place].name);
    SurfacePtr heading(font_render(c.heading, FONT_06));
    EXPECT_EQ(mismatches_at(heading.get(), 160 - heading->w / 2, 20), 0);
    // An empty heading would match anything, so it must have pixels of its own.
    EXPECT_NE(solid_pixels(heading.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, HiscoreEntryPlace,
                         ::testing::Values(PLACE_CASE{60000, 0, "NEW HISCORE"},
                                           PLACE_CASE{40001, 1, "PLACE 2 IN THE LIST"},
                                           PLACE_CASE{40000, 2, "PLACE 3 IN THE LIST"},
                                           PLACE_CASE{10001, 4, "PLACE 5 IN THE LIST"}));

// The name entry with its grid grown and shrunk back, the cursor on the first cell.
class HiscoreEntry : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. 45000 then falls between 50000 and 40000 and takes row 1;
        // the cursor leaves -1 only when the grid has finished moving.
        ScreenTest::SetUp();
        last_score = 45000;
        set_state(ST_HISCORE_ENTRY, 0, 1);
        ASSERT_GT(frames_until([] { return entry_cursor == 0; }), 0);
    }

    // Holds the key until the screen reads it, then lets it go.
    static void press(int key)
    {
        hold_key(key);
        // entry_step jumps to 20 when a key is taken. The limit of 30 frames leaves room for the
        // 20-frame wait of an earlier press.
        ASSERT_GT(frames_until([] { return entry_step == 20; }, 30), 0);
        release_key(key);
    }

    static void choose(int cell)
    {
        entry_cursor = cell;
        press(KEY_FIRE);
    }

    static void choose_ok()
    {
        entry_cursor = 39;
        hold_key(KEY_FIRE);
        // OK leaves the screen, so the change of state is awaited here and not entry_step.
        ASSERT_GT(frames_until([] { return state_main != ST_HISCORE_ENTRY; }, 30), 0);
        release_key(KEY_FIRE);
    }

    // Takes four characters by length, so trailing blanks are part of the comparison.
    static std::string name() { return std::string(entry_name, 4); }
};

TEST(HiscoreEntryGrid, GrowsForThirtyOneFramesAndShrinksForTwentyOne)
{
    // No fixture: HiscoreEntry's set-up would already have run the growth and shrinking measured
    // here.
    harness_start();
    last_score = 45000;
    set_state(ST_HISCORE_ENTRY, 0, 1);
    EXPECT_EQ(frames_until([] { return entry_step == -2; }), 31);
    // 31 frames at 0.1 a frame give 3.1, and 21 frames back give 1.0.
    EXPECT_NEAR(entry_keys[0].zoom, 3.1f, 1e-4f);
    EXPECT_EQ(entry_cursor, -1);
    EXPECT_EQ(frames_until([] { return entry_cursor == 0; }), 21);
    EXPECT_NEAR(entry_keys[39].zoom, 1.0f, 1e-4f);
    EXPECT_EQ(entry_step, 8);

    const std::string texts = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";
    for (int j = 0; j < ENTRY_KEY_COUNT; j++) {
        // Ten cells to a row, 25 pixels apart both ways: cell 37 lies at 205, 175.
        EXPECT_EQ(entry_keys[j].x, (j % 10) * 25 + 30);
        EXPECT_EQ(entry_keys[j].y, (j / 10) * 25 + 100);
        if (j < 38) {
            SurfacePtr expected(font_render(texts.substr(j, 1).c_str(), FONT_02));
            EXPECT_EQ(surface_hash(entry_keys[j].surface), surface_hash(expected.get())) << j;
        }
        const int8_t code = j < 38 ? static_cast<int8_t>(texts[j]) : j == 38 ? int8_t{ENTRY_DEL} : int8_t{ENTRY_OK};
        EXPECT_EQ(entry_keys[j].code, code);
    }
}

// DEL and OK, 25 pixels apart like every cell, each show their letters whole, in FONT_02's own glyphs, and
// neither touches the other nor the minus before them.
TEST(HiscoreEntryGrid, DelAndOkAreReadableBesideEachOther)
{
    harness_start();
    last_score = 45000;
    set_state(ST_HISCORE_ENTRY, 0, 1);
    frames_until([] { return entry_cursor == 0; });
    struct Label {
        int cell;
        const char *text;
    };
    int right_of_last = -1;
    for (const Label &l : {Label{37, "-"}, Label{38, "DEL"}, Label{39, "OK"}}) {
        SCOPED_TRACE(l.text);
        SDL_Surface *s = entry_keys[l.cell].surface;
        const int left = entry_keys[l.cell].x - s->w / 2;
        // Drawn pixels only: the key cap of the minus counts, as it shows.
        int first = s->w, last = -1;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; y++)
            for (int x = 0; x < s->w; x++)
                if (get_pixel(s, x, y) != 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        SDL_UnlockSurface(s);
        // The + 1 asks for at least one free column in between: after a last column of 212 the
        // next label may start at 214.
        EXPECT_GT(left + first, right_of_last + 1) << "touches the cell before";
        right_of_last = left + last;
        if (l.cell == 37)
            continue;
        // Each letter's stroke is FONT_02's: the glyph's columns 4 to 10, 8 pixels on for each letter.
        SurfacePtr glyphs(font_render(l.text, FONT_02));
        SDL_LockSurface(s);
        SDL_LockSurface(glyphs.get());
        // Glyph columns 4 to 10 of letter i land on columns 8 * i + 1 to 8 * i + 7 of the label.
        // The second letter thus fills 9 to 15, and its source starts 16 pixels on, at column 20.
        for (int i = 0; l.text[i] != '\0'; i++)
            for (int y = 0; y < s->h; y++)
                for (int c = 4; c <= 10; c++)
                    ASSERT_EQ(get_pixel(s, 8 * i + c - 3, y), get_pixel(glyphs.get(), 16 * i + c, y))
                        << "letter " << i << " at " << c << "," << y;
        SDL_UnlockSurface(glyphs.get());
        SDL_UnlockSurface(s);
    }
}

TEST_F(HiscoreEntry, KeysAreReadEveryEightFramesAndTwentyAfterAPress)
{
    // Between two looks a key the table shows held but let go again is not seen.
    hold_key(KEY_RIGHT);
    // 3 frames held and 4 released make 7, one short of the look at the eighth frame.
    harness_run(3);
    release_key(KEY_RIGHT);
    harness_run(4);
    EXPECT_EQ(entry_cursor, 0);
    hold_key(KEY_RIGHT);
    std::vector<int> moves;
    for (int n = 1; n <= 70; n++) {
        const int before = entry_cursor;
        frame();
        if (entry_cursor != before)
            moves.push_back(n);
    }
    // The eighth frame since the set-up is the loop's first, hence 1; a held key then moves the
    // cursor again after 20 frames.
    EXPECT_EQ(moves, (std::vector<int>{1, 21, 41, 61}));
    EXPECT_EQ(entry_cursor, 4);
}

// Taps as a player makes them (the stick's press and release a frame or two apart) each count at the next
// look, wherever they fall between looks: nine taps, nine moves; a fire tap types the glyph.
TEST_F(HiscoreEntry, EveryTapCountsAtTheNextLook)
{
    const int first = harness_frames();
    // Taps last one or two frames and drift by i % 5 against the rhythm of the looks. The closest
    // starts are 20 frames apart, from 100 to 120, which matches the wait after a press.
    for (int i = 0; i < 9; i++)
        inject_press(first + 1 + 24 * i + i % 5, 6, 1 + i % 2);
    inject_press(first + 240, 12, 1);
    harness_run(280);
    EXPECT_EQ(entry_cursor, 9);
    EXPECT_EQ(name(), "J   ");
}

TEST_F(HiscoreEntry, TheChosenGlyphGrowsAndTheOneLeftShrinksBack)
{
    harness_run(30);
    EXPECT_GT(entry_keys[0].zoom, 3.0f);
    EXPECT_LE(entry_keys[0].zoom, 3.2f + 1e-4f);
    press(KEY_RIGHT);
    harness_run(60);
    EXPECT_GT(entry_keys[0].zoom, 0.95f);
    EXPECT_LE(entry_keys[0].zoom, 1.0f);
    EXPECT_GT(entry_keys[1].zoom, 3.0f);
}

struct CURSOR_CASE {
    int from;
    int key;
    int to;
};

void PrintTo(const CURSOR_CASE &c, std::ostream *os)
{
    *os << c.from << " to " << c.to;
}

class HiscoreEntryCursor : public HiscoreEntry, public ::testing::WithParamInterface<CURSOR_CASE> {};

TEST_P(HiscoreEntryCursor, MovesWithWrapAround)
{
    const CURSOR_CASE &c = GetParam();
    // The 40 cells form a ring, with up and down as steps of 10: from 5 up gives 5 - 10 + 40 = 35,
    // from 35 down gives 45 - 40 = 5.
    entry_cursor = c.from;
    press(c.key);
    EXPECT_EQ(entry_cursor, c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiscoreEntryCursor,
                         ::testing::Values(CURSOR_CASE{0, KEY_LEFT, 39}, CURSOR_CASE{39, KEY_RIGHT, 0},
                                           CURSOR_CASE{12, KEY_LEFT, 11}, CURSOR_CASE{12, KEY_RIGHT, 13},
                                           CURSOR_CASE{5, KEY_UP, 35}, CURSOR_CASE{35, KEY_DOWN, 5},
                                           CURSOR_CASE{12, KEY_UP, 2}, CURSOR_CASE{12, KEY_DOWN, 22}));

TEST_F(HiscoreEntry, TypesAtMostFourCharactersAndDeletesTheLast)
{
    // DEL on an empty name must leave both the blanks and the length alone.
    choose(38);
    EXPECT_EQ(name(), "    ");
    EXPECT_EQ(entry_len, 0);
    choose(0);
    choose(1);
    EXPECT_EQ(name(), "AB  ");
    choose(38);
    EXPECT_EQ(name(), "A   ");
    choose(35);
    choose(36);
    choose(37);
    EXPECT_EQ(name(), "A9.-");
    choose(25);
    EXPECT_EQ(name(), "A9.-");
    EXPECT_EQ(entry_len, 4);
    EXPECT_EQ(state_main, ST_HISCORE_ENTRY);
}

TEST_F(HiscoreEntry, TheNameIsShownOnThePlateAtTwiceItsSize)
{
    choose(0);
    choose(27);
    SDL_Surface *plate = loadbmp("plate.png");
    SurfacePtr text(font_render("A1  ", FONT_02));
    // The plate is centred with its bottom edge at row 235, and the text starts 5 pixels inside
    // its top left corner.
    const int px = 160 - plate->w / 2 + 5, py = 235 - plate->h + 5;
    SDL_LockSurface(text.get());
    int bad = 0, lit = 0;
    for (int y = 0; y < 2 * text->h; y++)
        for (int x = 0; x < 2 * text->w; x++) {
            // Halving the coordinates maps a 2 by 2 block on the screen to one text pixel. Black
            // ones are not compared, since black is the transparent colour.
            const uint16_t p = pixel_at(text.get(), x / 2, y / 2);
            lit += p != 0;
            bad += p != 0 && pixel_at(screen, px + x, py + y) != p;
        }
    SDL_UnlockSurface(text.get());
    EXPECT_GT(lit, 0);
    EXPECT_EQ(bad, 0);
}

TEST_F(HiscoreEntry, OkWithNothingTypedKeepsFourBlanksAndGoesToTheTitle)
{
    choose_ok();
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_init, 1);
    EXPECT_STREQ(hiscores[1].name, "    ");
    EXPECT_EQ(hiscores[1].score, 45000);
    for (const ENTRY_KEY &k : entry_keys)
        EXPECT_EQ(k.surface, nullptr);
}

TEST_F(HiscoreEntry, LeavingFreesTheGridTheHeadingAndTheBackground)
{
    // Leaving once first puts everything that stays loaded into the baseline.
    choose_ok();
    const size_t heap = heap_in_use();
    if (heap == 0)
        GTEST_SKIP() << "this allocator keeps no counts (a sanitizer build)";
    last_score = 45000;
    set_state(ST_HISCORE_ENTRY, 0, 1);
    ASSERT_GT(frames_until([] { return entry_cursor == 0; }), 0);
    // The open screen must show up in the count, or the limit after leaving would prove nothing.
    EXPECT_GT(heap_in_use(), heap + 100 * 1024);
    choose_ok();
    EXPECT_LT(heap_in_use(), heap + 16 * 1024);
}

}  // namespace
