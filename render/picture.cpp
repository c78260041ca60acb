// Pictures in the renderer's own form: made, read and converted. The only place outside the platform that
// asks the SDL libraries for surfaces.
#include "render/picture.h"

#include <SDL_image.h>

#include <cstdint>

#include "render/blit.h"

namespace {

uint16_t to565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// One pixel of a decoded picture as 8-bit channels, widened as the library widens them (shifted, low
// bits zero).
void channels(const SDL_PixelFormat *f, uint32_t v, uint32_t &r, uint32_t &g, uint32_t &b)
{
    if (f->palette) {
        const SDL_Color &c = f->palette->colors[v < static_cast<uint32_t>(f->palette->ncolors) ? v : 0];
        r = c.r;
        g = c.g;
        b = c.b;
        return;
    }
    r = ((v & f->Rmask) >> f->Rshift) << f->Rloss;
    g = ((v & f->Gmask) >> f->Gshift) << f->Gloss;
    b = ((v & f->Bmask) >> f->Bshift) << f->Bloss;
}

uint32_t pixel_at(const SDL_Surface *s, int x, int y)
{
    const auto *p = static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const uint16_t *>(p);
    case 3:
        if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN)
            return p[0] | p[1] << 8 | p[2] << 16;
        else
            return p[0] << 16 | p[1] << 8 | p[2];
    default:
        return *reinterpret_cast<const uint32_t *>(p);
    }
}

SDL_Surface *convert(SDL_Surface *in)
{
    SDL_Surface *out = picture_create(in->w, in->h);
    if (!out)
        return nullptr;
    const SDL_PixelFormat *f = in->format;
    const bool low_bits = f->BitsPerPixel < 8;
    if (SDL_MUSTLOCK(in))
        SDL_LockSurface(in);
    // As SDL_image reads PNGs and JPEGs without transparency (24 bits, red in the first byte): the
    // channels straight from the bytes, the game's pictures at a fraction of the general path's cost
    // (on the console a large part of the start-up).
    const bool rgb_bytes = f->BytesPerPixel == 3 && f->Rmask == 0x0000ff && f->Gmask == 0x00ff00 &&
                           f->Bmask == 0xff0000 && SDL_BYTEORDER == SDL_LIL_ENDIAN;
    for (int y = 0; y < in->h && rgb_bytes; y++) {
        const uint8_t *p = static_cast<const uint8_t *>(in->pixels) + y * in->pitch;
        auto *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(out->pixels) + y * out->pitch);
        for (int x = 0; x < in->w; x++, p += 3)
            row[x] = to565(p[0], p[1], p[2]);
    }
    for (int y = 0; y < in->h && !rgb_bytes; y++) {
        auto *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(out->pixels) + y * out->pitch);
        for (int x = 0; x < in->w; x++) {
            uint32_t v = 0;
            if (low_bits) {
                const int bit = x * f->BitsPerPixel;
                const uint8_t byte = static_cast<const uint8_t *>(in->pixels)[y * in->pitch + bit / 8];
                v = (byte >> (8 - f->BitsPerPixel - bit % 8)) & ((1u << f->BitsPerPixel) - 1);
            } else {
                v = pixel_at(in, x, y);
            }
            uint32_t r, g, b;
            channels(f, v, r, g, b);
            row[x] = to565(r, g, b);
        }
    }
    if (SDL_MUSTLOCK(in))
        SDL_UnlockSurface(in);
    // The flags the conversion to the display format carries over: the key as the same colour, and a
    // surface alpha (the picture's own alpha channel is left behind).
    if (in->flags & SDL_SRCCOLORKEY) {
        uint32_t r, g, b;
        channels(f, in->format->colorkey, r, g, b);
        render_set_colorkey(out, in->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), to565(r, g, b));
    }
    if (in->flags & SDL_SRCALPHA)
        render_set_alpha(out, in->flags & (SDL_SRCALPHA | SDL_RLEACCELOK), in->format->alpha);
    return out;
}

}  // namespace

SDL_Surface *picture_create(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
}

SDL_Surface *picture_load(const char *path, bool &read)
{
    SDL_Surface *decoded = IMG_Load(path);
    read = decoded != nullptr;
    if (!decoded)
        return nullptr;
    SDL_Surface *converted = convert(decoded);
    SDL_FreeSurface(decoded);
    return converted;
}

const char *picture_error()
{
    return SDL_GetError();
}

void picture_free(SDL_Surface *s)
{
    SDL_FreeSurface(s);
}
