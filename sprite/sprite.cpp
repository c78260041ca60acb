// Sprite engine: the priority-sorted sprite list, its per-frame pass, drawing and removal.
#include "sprite/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/image_cache.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "render/blit.h"
#include "render/picture.h"
#include "render/pixels.h"
#include "sprite/colmap.h"

int32_t next_sprite_id = 0;

void sprite_reset()
{
    next_sprite_id = 0;
}
SPRITE *sprites = nullptr;

namespace {

// While movers run, removed sprites are unlinked at once (nothing can find them any more) but
// freed only when the pass is over: the mover that removed itself may still be using its sprite.
bool in_pass = false;
// The sprite the pass visits next; a removal of that sprite moves it on.
SPRITE *pass_next = nullptr;
// Unlinked during the pass, freed after it; chained through next.
SPRITE *graveyard = nullptr;

// The sprites in the list by id, for sprite_get_by_id (movers look their partners up every frame):
// open addressing on the id's low bits, which new ids fill in turn. Ids counted from 0 again while
// sprites are left (sprite_reset in a test) may repeat; then the list is walked as before.
struct ID_INDEX {
    std::vector<SPRITE *> slots = std::vector<SPRITE *>(256, nullptr);
    size_t used = 0;
    bool unique = true;

    size_t home(int32_t id) const { return static_cast<uint32_t>(id) & (slots.size() - 1); }

    void put(SPRITE *s)
    {
        size_t i = home(s->id);
        for (; slots[i] != nullptr; i = (i + 1) & (slots.size() - 1))
            unique = unique && slots[i]->id != s->id;
        slots[i] = s;
        used++;
    }

    void add(SPRITE *s)
    {
        if ((used + 1) * 2 > slots.size()) {
            std::vector<SPRITE *> old(slots.size() * 2, nullptr);
            old.swap(slots);
            used = 0;
            for (SPRITE *k : old)
                if (k != nullptr)
                    put(k);
        }
        put(s);
    }

    void remove(const SPRITE *s)
    {
        const size_t mask = slots.size() - 1;
        size_t i = home(s->id);
        for (; slots[i] != s; i = (i + 1) & mask)
            if (slots[i] == nullptr)
                return;
        // The entries after the hole that could not sit in it move back, so that no probe stops short.
        for (size_t j = (i + 1) & mask; slots[j] != nullptr; j = (j + 1) & mask) {
            const size_t k = home(slots[j]->id);
            const bool stays = i <= j ? (k > i && k <= j) : (k > i || k <= j);
            if (!stays) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = nullptr;
        if (--used == 0)
            unique = true;
    }

    SPRITE *find(int32_t id) const
    {
        for (size_t i = home(id); slots[i] != nullptr; i = (i + 1) & (slots.size() - 1))
            if (slots[i]->id == id)
                return slots[i];
        return nullptr;
    }
};

ID_INDEX by_id;

// A text sprite's rendered surface is its own alone (menu items share theirs between layers and
// free them themselves), so it goes with the sprite, whatever removed it.
void release(SPRITE *s)
{
    if ((s->flags & SF_TEXT) && (s->flags & SF_OWNSURFACE))
        picture_free(s->img);
    std::free(s->data);
    std::free(s);
}

// *link points at s; a single unlink costs no search, so sweeps stay linear.
void unlink_at(SPRITE **link)
{
    SPRITE *s = *link;
    if (s == pass_next)
        pass_next = s->next;
    *link = s->next;
    by_id.remove(s);
    sprite_remove_colmap(s->cmap);
    if (s->flags & SF_OWNSURFACE)
        colmap_forget_unused(s->cmap);
    if (in_pass) {
        s->next = graveyard;
        graveyard = s;
    } else {
        release(s);
    }
}

void free_graveyard()
{
    while (graveyard) {
        SPRITE *s = graveyard;
        graveyard = s->next;
        release(s);
    }
}

template <typename MATCH>
void remove_matching(MATCH match)
{
    SPRITE **link = &sprites;
    while (*link) {
        if (match(*link))
            unlink_at(link);
        else
            link = &(*link)->next;
    }
}

SPRITE *sprite_create(SDL_Surface *img, int frames, int priority, uint8_t flags)
{
    auto *s = static_cast<SPRITE *>(safe_malloc(sizeof(SPRITE)));

    SPRITE **link = &sprites;
    while (*link && (*link)->priority < priority)
        link = &(*link)->next;
    s->next = *link;
    *link = s;

    s->id = next_sprite_id++;
    by_id.add(s);
    s->alpha = 255;
    s->priority = static_cast<uint8_t>(priority);
    s->frames = static_cast<uint8_t>(frames);
    s->anim_speed = 0;
    s->frame = 0;
    s->anim_count = 0.0f;
    s->mover = nullptr;
    s->data = nullptr;
    s->img = img;
    s->w = img->w / frames;
    s->h = img->h;
    s->cmap = sprite_get_colmap(img, frames);
    s->flags = flags;
    s->ticks = 0;
    s->type = 0;
    s->x = 0.0f;
    s->y = 0.0f;
    return s;
}

bool age_exempt(int32_t type)
{
    return type == SP_EN_BOSS01 || type == SP_EN_BOSS02 || type == SP_EN_BOSS03 || type == SP_MENUTEXT;
}

SDL_Rect frame_rect(const SPRITE *s)
{
    return SDL_Rect{static_cast<Sint16>(s->frame * s->w), 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
}

}  // namespace

SPRITE *sprite_add_file(const char *file, int frames, int priority)
{
    SDL_Surface *img = loadbmp(file);
    render_set_colorkey(img, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    return sprite_create(img, frames, priority, 0);
}

SPRITE *sprite_add(SDL_Surface *surface, int frames, int priority, int own)
{
    return sprite_create(surface, frames, priority, own ? SF_OWNSURFACE : 0);
}

void sprite_work(int mask)
{
    in_pass = true;
    for (SPRITE *s = sprites; s; s = pass_next) {
        pass_next = s->next;
        s->ticks++;
        if (!(s->type & mask))
            continue;
        if (s->anim_speed != 0) {
            s->anim_count += frame_factor;
            if (s->anim_count >= static_cast<float>(std::abs(s->anim_speed))) {
                s->anim_count = 0.0f;
                if (s->anim_speed > 0) {
                    s->frame = (s->frame + 1) % s->frames;
                } else if (--s->frame < 0) {
                    s->frame = s->frames - 1;
                }
            }
        }
        if (s->mover)
            s->mover(s);
    }
    pass_next = nullptr;
    in_pass = false;
    free_graveyard();

    SPRITE **link = &sprites;
    while (*link) {
        SPRITE *s = *link;
        if (s->ticks > 1000) {
            s->ticks = 0;
            if ((s->priority == 4 || s->priority == 5) && !age_exempt(s->type))
                s->type = SP_DELETE;
        }
        if (s->type == SP_DELETE)
            unlink_at(link);
        else
            link = &s->next;
    }
}

void sprite_display(int mask)
{
    for (SPRITE *s = sprites; s; s = s->next) {
        if (!(s->flags & SF_VISIBLE) || !(s->type & mask))
            continue;
        // A sprite wholly off the screen is not drawn: beyond 16-bit coordinates its position would wrap
        // round onto the screen. Tested before truncation, so no position is too large to convert.
        if (!(s->x > static_cast<float>(-s->w) && s->x < static_cast<float>(screen->w) &&
              s->y > static_cast<float>(-s->h) && s->y < static_cast<float>(screen->h)))
            continue;
        SDL_Rect src = frame_rect(s);
        SDL_Rect dst{static_cast<Sint16>(static_cast<int>(s->x)), static_cast<Sint16>(static_cast<int>(s->y)), 0, 0};
        if (s->flags & SF_DITHER) {
            blit_calpha(s->img, &src, screen, &dst);
        } else {
            // Kept: the run-encoding flag with the alpha, which picks the 5-bit blend for keyed pictures.
            render_set_alpha(s->img, SDL_SRCALPHA | SDL_RLEACCEL, s->alpha);
            render_blit(s->img, &src, screen, &dst);
        }
    }
}

void sprite_remove(SPRITE *s)
{
    SPRITE **link = &sprites;
    while (*link && *link != s)
        link = &(*link)->next;
    if (!*link) {
        CHECKPOINT();
        logmsg(LOG_WARN, "sprite not found in list");
        return;
    }
    unlink_at(link);
}

void sprite_remove_all_type(int type)
{
    remove_matching([type](const SPRITE *s) { return s->type == type; });
}

void sprite_remove_all(int mask)
{
    remove_matching([mask](const SPRITE *s) { return (s->type & mask) != 0; });
}

SPRITE *sprite_get_by_id(int id)
{
    if (id == -1)
        return nullptr;
    if (by_id.unique)
        return by_id.find(id);
    for (SPRITE *s = sprites; s; s = s->next)
        if (s->id == id)
            return s;
    return nullptr;
}

int sprite_count(int mask)
{
    int n = 0;
    for (const SPRITE *s = sprites; s; s = s->next)
        if (s->type & mask)
            n++;
    return n;
}

SDL_Surface *sprite_getcurrimg(SPRITE *s)
{
    SDL_Surface *copy = picture_create(s->w, s->h);
    if (!copy) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create surface from sprite");
    }
    render_set_colorkey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    SDL_Rect src = frame_rect(s);
    SDL_Rect dst{0, 0, 0, 0};
    render_blit(s->img, &src, copy, &dst);
    return copy;
}
