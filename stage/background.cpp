// Backgrounds: black, or scrolling tiles with three layers of drifting clouds, fading in.
#include "stage/background.h"

#include <cstdio>
#include <cstdlib>

#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "sprite/sprite.h"

int32_t bg_type = BG_BLANK;
SDL_Surface *bg_image = nullptr;
float bg_scroll = 0.0f;
float bg_fade = 0.0f;
std::array<int32_t, CLOUD_COUNT> clouds = {-1, -1, -1, -1, -1, -1, -1, -1};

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
        SDL_FillRect(screen, nullptr, 0);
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
    if (bg_fade < BG_FADE_FULL) {
        SDL_FillRect(screen, nullptr, 0);
        surface_set_alpha(bg_image, SDL_SRCALPHA, static_cast<uint8_t>(bg_fade));
    } else {
        surface_set_alpha(bg_image, SDL_SRCALPHA, 255);
    }
    const int tw = bg_image->w;
    const int th = bg_image->h;
    for (int tx = 0; tx < SCREEN_W; tx += tw) {
        for (int ty = -th; ty <= SCREEN_H - 1; ty += th) {
            SDL_Rect dst;
            dst.x = static_cast<Sint16>(tx);
            dst.y = static_cast<Sint16>(static_cast<int>(ty + bg_scroll));
            SDL_BlitSurface(bg_image, nullptr, screen, &dst);
        }
    }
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
            // Still 0 here: a new cloud shows only after its first wrap.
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
