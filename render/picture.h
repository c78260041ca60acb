// Pictures in the renderer's own form: software RGB565 surfaces whose pixels stay where they are (no run
// encoding ever replaces them), made here and read from files here, converted once as they are read.
#pragma once

#include <SDL.h>

// A blank (black) picture of w x h pixels, without key or alpha; null when there is no memory for it.
[[nodiscard]] SDL_Surface *picture_create(int w, int h);

// Reads a PNG, JPEG or BMP file and converts it to a picture, with the key and alpha flags the file's
// own picture had, as the library's conversion to the display format keeps them. Null when the file
// cannot be read (`read` false) or there is no memory for the picture; picture_error() then says why.
[[nodiscard]] SDL_Surface *picture_load(const char *path, bool &read);
const char *picture_error();

void picture_free(SDL_Surface *s);
