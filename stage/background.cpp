// Backgrounds: black, or scrolling tiles with three layers of drifting clouds, fading in.
#include "stage/background.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/image_cache.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "render/blit.h"
#include "render/pixels.h"
#include "sprite/sprite.h"

int32_t bg_type = BG_BLANK;
SDL_Surface *bg_image = nullptr;
float bg_scroll = 0.0f;
float bg_fade = 0.0f;
std::array<int32_t, CLOUD_COUNT> clouds = {-1, -1, -1, -1, -1, -1, -1, -1};

void bg_reset()
{
    bg_type = BG_BLANK;
    bg_scroll = 0.0f;
    bg_fade = 0.0f;
    clouds.fill(-1);
}

namespace {

constexpr float BG_SCROLL_START = 320.0f;
constexpr float BG_FADE_FULL = 255.0f;
constexpr float BG_FADE_STEP = 6.0f;
constexpr uint8_t CLOUD_WRAP_ALPHA = 200;

struct CLOUD_LAYER {
    const char *image;
    int count;
    int priority;
    float speed;
};

// Far to near; the low priorities keep the clouds under every other sprite.
constexpr std::array<CLOUD_LAYER, 3> cloud_layers = {{
    {"wolke03_%d.png", 5, 0, 1.0f},
    {"wolke02_%d.png", 2, 2, 2.0f},
    {"wolke01_%d.png", 1, 3, 3.0f},
}};

float cloud_drift()
{
    return static_cast<float>((rand() % 100) * 0.01);
}

void bg_release_image()
{
    unloadbmp_by_surface(bg_image);
    bg_image = nullptr;
}

Sint16 tile_row_y(int ty)
{
    return static_cast<Sint16>(static_cast<int>(ty + bg_scroll));
}

// Black above, between and below the tile rows, and right of the last column.
void fill_uncovered(const int *rows, int count, int tw, int th)
{
    const SDL_Rect &clip = screen->clip_rect;
    const auto fill_rows = [&](int from, int to) {
        if (to > from) {
            SDL_Rect r{clip.x, static_cast<Sint16>(from), clip.w, static_cast<Uint16>(to - from)};
            render_fill(screen, &r, 0);
        }
    };
    int covered_to = clip.y;
    for (int k = 0; k < count; k++) {
        fill_rows(covered_to, rows[k]);
        covered_to = std::max(covered_to, rows[k] + th);
    }
    fill_rows(covered_to, clip.y + clip.h);
    int columns_to = 0;
    for (int tx = 0; tx < SCREEN_W; tx += tw) {
        columns_to = tx + tw;
    }
    if (columns_to < clip.x + clip.w) {
        SDL_Rect r{static_cast<Sint16>(columns_to), clip.y, static_cast<Uint16>(clip.x + clip.w - columns_to), clip.h};
        render_fill(screen, &r, 0);
    }
}

// Faded tiles blended straight over black, with the rest of the screen filled black, and at full alpha
// copied. A faded tile row that overlaps the row above it (the scroll truncated towards zero puts the
// upper row one pixel low whenever it starts above the screen) has its overlapping lines blended over
// that row, the rest over black.
void draw_tiles(uint8_t alpha)
{
    const int tw = bg_image->w;
    const int th = bg_image->h;
    std::array<int, SCREEN_H + 2> rows{};
    int count = 0;
    // Rows that do not go down the screen one after the other (a scroll beyond 16-bit positions), and a
    // keyed picture, are drawn each over what is there.
    bool rising = !(bg_image->flags & SDL_SRCCOLORKEY);
    for (int ty = -th; ty <= SCREEN_H - 1; ty += th) {
        const int y = tile_row_y(ty);
        rising = rising && (count == 0 || y > rows[count - 1]);
        rows[count++] = y;
    }
    if (alpha < SDL_ALPHA_OPAQUE) {
        if (rising) {
            fill_uncovered(rows.data(), count, tw, th);
        } else {
            render_fill(screen, nullptr, 0);
        }
    }
    for (int tx = 0; tx < SCREEN_W; tx += tw) {
        for (int k = 0; k < count; k++) {
            const int overlap = k > 0 && alpha < SDL_ALPHA_OPAQUE ? rows[k - 1] + th - rows[k] : 0;
            if (!rising || overlap >= th) {
                SDL_Rect at{static_cast<Sint16>(tx), static_cast<Sint16>(rows[k]), 0, 0};
                render_blit(bg_image, nullptr, screen, &at);
                continue;
            }
            if (overlap <= 0) {
                render_over_black(bg_image, screen, tx, rows[k]);
                continue;
            }
            SDL_Rect part{0, 0, static_cast<Uint16>(tw), static_cast<Uint16>(overlap)};
            SDL_Rect at{static_cast<Sint16>(tx), static_cast<Sint16>(rows[k]), 0, 0};
            render_blit(bg_image, &part, screen, &at);
            // The rest over black, through a clip that leaves out the lines just blended.
            const SDL_Rect saved = screen->clip_rect;
            const int top = std::max<int>(saved.y, rows[k] + overlap);
            const int bottom = saved.y + saved.h;
            if (top < bottom) {
                SDL_Rect below{saved.x, static_cast<Sint16>(top), saved.w, static_cast<Uint16>(bottom - top)};
                render_set_clip(screen, &below);
                render_over_black(bg_image, screen, tx, rows[k]);
                render_set_clip(screen, &saved);
            }
        }
    }
}

}  // namespace

void bg_init(int kind, int n)
{
    if (kind < BG_BLANK || kind > BG_TILED) {
        logmsg(LOG_FATAL, "unknown BG_TYPE: %d", kind);
    }
    bg_fade = 0.0f;
    bg_type = kind;
    if (kind == BG_CLOUDS || kind == BG_TILED) {
        char name[32];
        snprintf(name, sizeof(name), "back%d.jpg", n);
        bg_image = loadbmp(name);
        bg_scroll = BG_SCROLL_START;
        if (kind == BG_CLOUDS) {
            clouds_add(n);
        }
    }
}

void bg_work()
{
    if (bg_type < 0) {
        logmsg(LOG_WARN, "bg_work with no bg_type");
        return;
    }
    if (bg_fade < BG_FADE_FULL) {
        bg_fade += BG_FADE_STEP * frame_factor;
    } else {
        bg_fade = BG_FADE_FULL;
    }
    switch (bg_type) {
    case BG_BLANK:
    case BG_BLACK:
        render_fill(screen, nullptr, 0);
        break;
    case BG_CLOUDS:
    case BG_TILED:
        bg_scroll += frame_factor;
        if (bg_scroll > bg_image->h - 1) {
            bg_scroll -= bg_image->h;
        }
        bg_draw();
        break;
    default:
        break;
    }
}

void bg_draw()
{
    const uint8_t alpha = bg_fade < BG_FADE_FULL ? static_cast<uint8_t>(bg_fade) : SDL_ALPHA_OPAQUE;
    render_set_alpha(bg_image, SDL_SRCALPHA, alpha);
    draw_tiles(alpha);
}

void clouds_add(int n)
{
    int slot = 0;
    for (const CLOUD_LAYER &layer : cloud_layers) {
        char name[32];
        snprintf(name, sizeof(name), layer.image, n);
        for (int i = 0; i < layer.count; i++) {
            SPRITE *s = sprite_add_file(name, 1, layer.priority);
            s->x = static_cast<float>((rand() % 320) - s->w);
            s->y = static_cast<float>(rand() % 240);
            s->flags &= ~SF_COLLIDE;
            s->flags |= SF_VISIBLE;
            s->type = SP_ETC;
            s->mover = cloud_move;
            // Kept: still 0 here, so a new cloud shows only after its first wrap.
            s->alpha = static_cast<uint8_t>(bg_fade);
            auto *c = static_cast<CLOUD *>(safe_malloc(sizeof(CLOUD)));
            c->speed = layer.speed;
            c->drift = cloud_drift();
            s->data = c;
            clouds[slot++] = s->id;
        }
    }
}

void cloud_move(SPRITE *s)
{
    auto *c = static_cast<CLOUD *>(s->data);
    s->y += c->speed * frame_factor;
    s->y += c->drift * frame_factor;
    if (s->y > 240.0) {
        s->y -= s->w + 240;
        c->drift = cloud_drift();
        s->alpha = CLOUD_WRAP_ALPHA;
        s->x = static_cast<float>((rand() % 320) - s->w);
    }
}

void bg_destroy()
{
    if (bg_type < 0) {
        logmsg(LOG_WARN, "bg_destroy with no bg_type");
        return;
    }
    if (bg_type == BG_CLOUDS) {
        // A cloud may be gone already: leaving a game from the pause menu removes every sprite.
        for (int32_t &id : clouds) {
            if (SPRITE *s = sprite_get_by_id(id)) {
                s->type = SP_DELETE;
            }
            id = -1;
        }
        bg_release_image();
    } else if (bg_type == BG_TILED && bg_image) {
        bg_release_image();
    }
    bg_type = BG_NONE;
}
