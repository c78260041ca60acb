// A line of text shown over the presented picture while a recording is watched: drawn into the
// display at each flip and taken away again after it, so the game's own screen never holds it.
#pragma once

#include <SDL.h>

#include <string>

// The text shown from the next flip on ("" shows nothing). Digits, ' ', ':', '.', '/', 'x' and the
// capital letters A to Z are drawn; anything else shows as a gap.
void overlay_set(const std::string &text);
const std::string &overlay_text();

// Draws the text into the top left corner of `s`, each of the font's dots `unit` pixels square,
// keeping what lay under it.
void overlay_draw(SDL_Surface *s, int unit);
// Puts back what overlay_draw covered (after the flip that showed it).
void overlay_restore(SDL_Surface *s);
