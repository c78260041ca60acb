// Bitmap fonts: six glyph strips rendered into monospaced text surfaces.
#include "core/font.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/image_cache.h"
#include "core/state.h"
#include "core/support.h"
#include "render/blit.h"
#include "render/picture.h"

std::array<FONT, FONT_COUNT> fonts;

namespace {

// Glyph orders of the font images; bytes above 0x7F are ISO 8859-1. Literals are split where a
// hex escape would otherwise swallow the next character.
constexpr char charset_1[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+-.:'\"x/=><*()!?@_ ";
constexpr char charset_2[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,:!?[]/-1234567890";
constexpr char charset_3[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@(){},.-;:_#*+?=!\""
                             "\xA7"
                             "$%&/"
                             "\xF6\xE4\xFC\xD6\xC4\xDC\xB5"
                             "^"
                             "\xB0"
                             "'`"
                             "\xB4\xDF"
                             "\\<>| ";
constexpr char charset_4[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ,-./0123456789:<>?'()@!# ";
constexpr char charset_5[] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^";

static_assert(sizeof(charset_1) - 1 == 55);
static_assert(sizeof(charset_2) - 1 == 45);
static_assert(sizeof(charset_3) - 1 == 103);
static_assert(sizeof(charset_4) - 1 == 51);
static_assert(sizeof(charset_5) - 1 == 63);

struct FONT_DEF {
    const char *filename;
    int32_t w;
    int32_t h;
    const char *charset;
};

constexpr std::array<FONT_DEF, FONT_COUNT> font_defs = {{
    {"font01.png", 17, 15, charset_1},
    {"font02.png", 16, 16, charset_2},
    {"font04.png", 18, 33, charset_3},
    {"font05.png", 17, 15, charset_1},
    {"font06.png", 16, 14, charset_4},
    {"font07.bmp", 8, 8, charset_5},
}};

// A byte missing from the set maps to the slot just past the last glyph.
int glyph_index(const char *charset, char c)
{
    int i = 0;
    while (charset[i] != '\0' && charset[i] != c)
        i++;
    return i;
}

// Texts printed every frame (the status line, menu items) are rendered once while they stay the same;
// a kept text is drawn exactly as a fresh one would be. A few are kept, the least recently printed
// giving way.
struct PRINTED {
    std::string text;
    int font = -1;
    SDL_Surface *glyphs = nullptr;  // the font's picture it was rendered from
    Uint8 bits = 0;                 // and the screen's pixel format
    Uint32 rmask = 0, gmask = 0, bmask = 0;
    SDL_Surface *surface = nullptr;
    uint32_t last_print = 0;
};

std::array<PRINTED, 8> printed;
uint32_t prints = 0;

bool same_format(const PRINTED &p, const SDL_PixelFormat *f)
{
    return p.bits == f->BitsPerPixel && p.rmask == f->Rmask && p.gmask == f->Gmask && p.bmask == f->Bmask;
}

SDL_Surface *printed_text(const char *text, int font)
{
    const SDL_PixelFormat *f = screen->format;
    PRINTED *oldest = &printed[0];
    for (PRINTED &p : printed) {
        if (p.surface && p.font == font && p.glyphs == fonts[font].surface && same_format(p, f) && p.text == text) {
            p.last_print = ++prints;
            return p.surface;
        }
        if (p.last_print < oldest->last_print)
            oldest = &p;
    }
    if (oldest->surface)
        picture_free(oldest->surface);
    *oldest = PRINTED{text, font, fonts[font].surface, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                      font_render(text, font), ++prints};
    return oldest->surface;
}

}  // namespace

void font_init()
{
    // New font pictures may come back at the addresses of old ones.
    for (PRINTED &p : printed) {
        if (p.surface)
            picture_free(p.surface);
        p = PRINTED{};
    }
    for (int id = 0; id < FONT_COUNT; id++) {
        FONT &f = fonts[id];
        const FONT_DEF &def = font_defs[id];
        std::strncpy(f.filename, def.filename, sizeof f.filename - 1);
        f.filename[sizeof f.filename - 1] = '\0';
        f.surface = nullptr;
        f.w = def.w;
        f.h = def.h;
        std::strncpy(f.charset, def.charset, sizeof f.charset - 1);
        f.charset[sizeof f.charset - 1] = '\0';
    }
    for (FONT &f : fonts)
        f.surface = loadbmp(f.filename);
}

SDL_Surface *font_render(const char *text, int font)
{
    const FONT &f = fonts[font];
    const int n = static_cast<int>(std::strlen(text));
    SDL_Surface *s = picture_create(n * f.w, f.h);
    // Callers draw the result without looking, so a text that cannot be made ends the game here.
    if (s == nullptr) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create text surface: %s", picture_error());
    }
    render_set_colorkey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    for (int j = 0; j < n; j++) {
        const int i = glyph_index(f.charset, text[j]);
        SDL_Rect src = {static_cast<Sint16>(i * f.w), 0, static_cast<Uint16>(f.w), static_cast<Uint16>(f.h)};
        SDL_Rect dst = {static_cast<Sint16>(j * f.w), 0, 0, 0};
        render_blit(f.surface, &src, s, &dst);
    }
    return s;
}

void font_print(const char *text, int font, int x, int y)
{
    SDL_Rect dst = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    render_blit(printed_text(text, font), nullptr, screen, &dst);
}
