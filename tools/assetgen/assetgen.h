// The data generator's pieces: each writes its share of one episode's data directory.
#pragma once

#include <string>

// Which of the two games is being written; every piece draws in that episode's theme.
enum class Episode { episode1, ruvo };

struct GenContext {
    Episode episode;
    std::string out_dir;    // the data directory being written
    std::string level_dir;  // data/<episode>/ with the hand-written level scripts
};

void gen_images(const GenContext &ctx);
void gen_fonts(const GenContext &ctx);
void gen_sounds(const GenContext &ctx);
void gen_music(const GenContext &ctx);
void gen_levels(const GenContext &ctx);
