// Screen copies: the frozen picture the menus and the high-score screens draw over.
#include "frontend/screen_copy.h"

#include "core/state.h"
#include "core/support.h"

SDL_Surface *copy_of_screen()
{
    SDL_PixelFormat *f = screen->format;
    SDL_Surface *copy = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                             f->Bmask, f->Amask);
    if (!copy) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create background surface");
    }
    SDL_BlitSurface(screen, nullptr, copy, nullptr);
    return copy;
}
