// What the fuzz targets share: a data directory of their own, the dummy display and a clock that
// moves only when told to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh folder for this fuzz run (in memory where possible), removed when the program ends.
std::string fuzz_temp_dir(const char *name);

// A data directory of its own for the target (`data_dir` points there): every picture, font and
// sound of the generated episode 1, linked, without its level files and its table.
std::string fuzz_data_dir(const char *name);

// Writes the bytes to a file.
void fuzz_write_file(const std::string &path, const uint8_t *data, size_t size);

// SDL's dummy video driver and the 320x240 display in `screen`, with the fuzz clock installed.
void fuzz_display();

// Milliseconds on the fuzz clock.
void fuzz_clock_advance(uint32_t ms);
