// Screen copies: the frozen picture the menus and the high-score screens draw over.
#include "frontend/screen_copy.h"

#include "core/state.h"
#include "core/support.h"
#include "render/blit.h"
#include "render/picture.h"

SDL_Surface *copy_of_screen()
{
    SDL_Surface *copy = picture_create(screen->w, screen->h);
    if (!copy) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create background surface");
    }
    render_blit(screen, nullptr, copy, nullptr);
    return copy;
}
