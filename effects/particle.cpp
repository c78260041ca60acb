// Explosions: one-shot animations centred on a point, optionally delayed.
#include "effects/particle.h"

#include <array>

#include "core/pacing.h"
#include "core/support.h"

namespace {

struct EXPLOSION_TYPE {
    const char *file;
    int frames;
    float frame_time;
};

constexpr std::array<EXPLOSION_TYPE, 4> explosion_types = {{
    {"ex.png", 29, 2.0f},
    {"tr_blue.png", 6, 1.0f},
    {"tr_red.png", 6, 1.0f},
    {"tr_green.png", 6, 1.0f},
}};

}  // namespace

void explosion_add(int x, int y, float delay, int type)
{
    // Checked before the record is allocated, so an unknown type loses no memory.
    if (type < EXPL_EX || type > EXPL_GREEN) {
        CHECKPOINT();
        logmsg(LOG_WARN, "explosion_add: unknown type: %d", type);
        return;
    }
    auto *e = static_cast<EXPLOSION *>(safe_malloc(sizeof(EXPLOSION)));
    const EXPLOSION_TYPE &t = explosion_types[type];
    SPRITE *s = sprite_add_file(t.file, t.frames, 7);
    e->frame_time = t.frame_time;
    e->delay = delay;
    e->frame_timer = 0.0f;

    s->type = SP_ETC;
    s->flags = 0;  // hidden until the first picture, and never collides
    s->anim_speed = 0;
    s->frame = -1;
    s->x = static_cast<float>(x - s->w / 2);
    s->y = static_cast<float>(y - s->h / 2);
    s->data = e;
    s->mover = explosion_move;
}

void explosion_move(SPRITE *s)
{
    auto *e = static_cast<EXPLOSION *>(s->data);
    if (e->delay > 0) {
        e->delay -= frame_factor;
        return;
    }
    e->frame_timer += frame_factor;
    if (!(e->frame_timer > e->frame_time))
        return;
    e->frame_timer = 0.0f;
    s->flags |= SF_VISIBLE;
    if (s->frame < s->frames - 1)
        s->frame++;
    else
        s->type = SP_DELETE;
}
