// Index of places and types: a grid of cells over the screen and a border round it for each group bit
// of the type codes, and one for every other type. A sprite is entered in each cell its box touches,
// a box beyond the grid in the cells at its edge. Changes are noted as they are made and entered at
// the next question.
#include "sprite/spatial.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "sprite/sprite.h"

namespace {

constexpr float CELL_SCALE = 1.0f / 16;
constexpr int COLUMNS = 28;  // x from -64 to 384
constexpr int ROWS = 23;     // y from -64 to 304
constexpr float LEFT = -64.0f;
constexpr float TOP = -64.0f;
// Groups 0 to 6 are the type bits 0x100 to 0x4000; the last holds every type that is not one group
// bit with a member number (SP_DELETE, 0, ...), and is looked at for every mask.
constexpr int GROUP_BITS = 0x7f00;
constexpr int GROUPS = 8;
constexpr int OTHER = GROUPS - 1;

int use_from = SPATIAL_FROM;
int listed = 0;
std::array<std::array<std::vector<SPRITE *>, COLUMNS * ROWS>, GROUPS> cells;
// Sprites whose x, y or type was written since they were last entered.
std::vector<SPRITE *> moved;
std::vector<SPRITE *> near;

uint8_t group_of(int32_t type)
{
    const auto bits = static_cast<uint32_t>(type) >> 8;
    if ((static_cast<uint32_t>(type) & ~0x7fffu) == 0 && std::has_single_bit(bits))
        return static_cast<uint8_t>(std::countr_zero(bits));
    return OTHER;
}

struct SPAN {
    int16_t first, last;
};

// Never decreasing in v, so two boxes that overlap get cell ranges that overlap.
int16_t cell_of(float v, float origin, int count)
{
    if (v < origin)
        return 0;
    const float k = (v - origin) * CELL_SCALE;
    return k < static_cast<float>(count - 1) ? static_cast<int16_t>(k) : static_cast<int16_t>(count - 1);
}

// The same float sum as the box test of sprite_collide. A position that is not a number overlaps
// everything there, so it covers every cell.
SPAN span_of(float at, int32_t size, float origin, int count)
{
    if (at != at)
        return {0, static_cast<int16_t>(count - 1)};
    return {cell_of(at, origin, count), cell_of(at + static_cast<float>(size), origin, count)};
}

void enter(SPRITE *s, uint8_t group, SPAN sx, SPAN sy)
{
    s->cell_group = group;
    s->cell_x0 = sx.first;
    s->cell_x1 = sx.last;
    s->cell_y0 = sy.first;
    s->cell_y1 = sy.last;
    auto &grid = cells[group];
    for (int cy = sy.first; cy <= sy.last; cy++)
        for (int cx = sx.first; cx <= sx.last; cx++)
            grid[cy * COLUMNS + cx].push_back(s);
}

void enter(SPRITE *s)
{
    enter(s, group_of(s->type), span_of(s->x, s->w, LEFT, COLUMNS), span_of(s->y, s->h, TOP, ROWS));
}

void leave(SPRITE *s)
{
    auto &grid = cells[s->cell_group];
    for (int cy = s->cell_y0; cy <= s->cell_y1; cy++)
        for (int cx = s->cell_x0; cx <= s->cell_x1; cx++) {
            std::vector<SPRITE *> &cell = grid[cy * COLUMNS + cx];
            *std::find(cell.begin(), cell.end(), s) = cell.back();
            cell.pop_back();
        }
    s->cell_x0 = 1;
    s->cell_x1 = 0;
}

void forget_change(SPRITE *s)
{
    if (s->moved_at < 0)
        return;
    SPRITE *last = moved.back();
    moved[s->moved_at] = last;
    last->moved_at = s->moved_at;
    moved.pop_back();
    s->moved_at = -1;
}

void enter_changed()
{
    for (SPRITE *s : moved) {
        s->moved_at = -1;
        const uint8_t group = group_of(s->type);
        const SPAN sx = span_of(s->x, s->w, LEFT, COLUMNS);
        const SPAN sy = span_of(s->y, s->h, TOP, ROWS);
        if (group == s->cell_group && sx.first == s->cell_x0 && sx.last == s->cell_x1 && sy.first == s->cell_y0 &&
            sy.last == s->cell_y1)
            continue;
        if (s->cell_x0 <= s->cell_x1)
            leave(s);
        enter(s, group, sx, sy);
    }
    moved.clear();
}

void start()
{
    for (SPRITE *s = sprites; s; s = s->next) {
        s->moved_at = -1;
        enter(s);
    }
    sprite_places_indexed = true;
}

// Every entry is a listed sprite's: emptying their cells empties the grids.
void stop()
{
    for (const SPRITE *s = sprites; s; s = s->next) {
        if (s->cell_x0 > s->cell_x1)
            continue;
        auto &grid = cells[s->cell_group];
        for (int cy = s->cell_y0; cy <= s->cell_y1; cy++)
            for (int cx = s->cell_x0; cx <= s->cell_x1; cx++)
                grid[cy * COLUMNS + cx].clear();
    }
    moved.clear();
    sprite_places_indexed = false;
}

}  // namespace

void spatial_moved(SPRITE *s)
{
    if (!s->listed || s->moved_at >= 0)
        return;
    s->moved_at = static_cast<int32_t>(moved.size());
    moved.push_back(s);
}

void spatial_listed(SPRITE *s)
{
    listed++;
    s->listed = true;
    s->cell_x0 = 1;
    s->cell_x1 = 0;
    s->cell_y0 = 1;
    s->cell_y1 = 0;
    s->cell_group = OTHER;
    s->moved_at = -1;
    if (sprite_places_indexed)
        spatial_moved(s);
}

void spatial_unlisted(SPRITE *s)
{
    listed--;
    if (sprite_places_indexed) {
        forget_change(s);
        if (s->cell_x0 <= s->cell_x1)
            leave(s);
    }
    // Its mover may still write to it in this pass.
    s->listed = false;
}

void spatial_use_from(int sprites_from)
{
    use_from = sprites_from;
    if (sprite_places_indexed)
        stop();
}

const std::vector<SPRITE *> *spatial_near(const SPRITE *s, int mask)
{
    if (!sprite_places_indexed) {
        if (listed < use_from)
            return nullptr;
        start();
    } else if (listed < use_from - use_from / 4) {
        stop();
        return nullptr;
    }
    enter_changed();
    const SPAN qx = span_of(s->x, s->w, LEFT, COLUMNS);
    const SPAN qy = span_of(s->y, s->h, TOP, ROWS);
    // A mask of group bits alone selects from their groups and the odd types; any other bit can match
    // members of any group.
    const uint32_t groups = (mask & ~GROUP_BITS) ? 0xffu : (static_cast<uint32_t>(mask) >> 8 | 1u << OTHER);
    near.clear();
    for (int g = 0; g < GROUPS; g++) {
        if (!(groups & (1u << g)))
            continue;
        const auto &grid = cells[g];
        for (int cy = qy.first; cy <= qy.last; cy++)
            for (int cx = qx.first; cx <= qx.last; cx++)
                for (SPRITE *c : grid[cy * COLUMNS + cx])
                    // A sprite in several of these cells is taken in the first of them only.
                    if (std::max<int>(c->cell_x0, qx.first) == cx && std::max<int>(c->cell_y0, qy.first) == cy)
                        near.push_back(c);
    }
    return &near;
}
