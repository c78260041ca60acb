// qorv_contact_sheet DATA_DIR OUT_PNG [ZOOM [NAMES]]: lays out every picture of a data directory, frame by frame, with
// its name.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "canvas.h"
#include "picture_list.h"

namespace {
constexpr int sheet_width = 1400;
int zoom = 2;
constexpr int gap = 4;
constexpr int label_height = 12;

// Transparent (key) pixels show as a dark checker so shapes and their outlines read.
RGBA backdrop(int x, int y)
{
    return ((x / 4 + y / 4) & 1) ? rgb(40, 30, 48) : rgb(28, 22, 34);
}

struct Picture {
    std::string name;
    int w, h, frames;
    bool keyed;
    std::vector<unsigned char> rgb;
};
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: qorv_contact_sheet DATA_DIR OUT_PNG [ZOOM [NAMES]]\n");
        return 2;
    }
    if (argc > 3)
        zoom = std::clamp(std::atoi(argv[3]), 1, 8);
    // NAMES: comma-separated parts of file names to show; all pictures when absent.
    std::vector<std::string> filter;
    if (argc > 4)
        for (std::string rest = argv[4]; !rest.empty();) {
            size_t comma = rest.find(',');
            filter.push_back(rest.substr(0, comma));
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
    auto wanted = [&](const std::string &n) {
        return filter.empty() ||
               std::any_of(filter.begin(), filter.end(), [&](auto &f) { return n.find(f) != std::string::npos; });
    };
    std::map<std::string, PictureInfo> known;
    for (const PictureInfo &p : picture_list)
        known.emplace(std::string(p.name), p);

    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(argv[1])) {
        std::string n = e.path().filename().string();
        auto ext = e.path().extension().string();
        if ((ext == ".png" || ext == ".jpg" || ext == ".bmp") && wanted(n))
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());

    std::vector<Picture> pics;
    for (const std::string &n : names) {
        int w, h, comp;
        unsigned char *d = stbi_load((std::string(argv[1]) + "/" + n).c_str(), &w, &h, &comp, 3);
        if (!d) {
            std::fprintf(stderr, "contact sheet: cannot read %s\n", n.c_str());
            continue;
        }
        auto it = known.find(n);
        int frames = it != known.end() ? it->second.frames : 1;
        bool keyed = it != known.end() ? it->second.keyed : n.find(".jpg") == std::string::npos;
        if (n.rfind("font", 0) == 0)
            frames = 1;
        pics.push_back({n, w, h, frames, keyed, std::vector<unsigned char>(d, d + size_t(w) * h * 3)});
        stbi_image_free(d);
    }

    // Lay out: each picture starts a row with its label; its frames follow left to right, wrapping.
    struct Placed {
        size_t pic;
        int frame, x, y;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, std::pair<int, int>>> labels;
    int y = gap;
    for (size_t i = 0; i < pics.size(); ++i) {
        const Picture &p = pics[i];
        int fw = p.w / std::max(1, p.frames), z = (fw * zoom > sheet_width - 2 * gap) ? 1 : zoom;
        labels.push_back(
            {p.name + "  " + std::to_string(p.w) + "x" + std::to_string(p.h) + " /" + std::to_string(p.frames),
             {gap, y + label_height - 2}});
        y += label_height;
        int x = gap;
        for (int f = 0; f < p.frames; ++f) {
            if (x + fw * z > sheet_width - gap) {
                x = gap;
                y += p.h * z + gap;
            }
            placed.push_back({i, f, x, y});
            x += fw * z + gap;
        }
        y += p.h * z + gap * 2;
    }
    Canvas sheet(sheet_width, y, rgb(12, 12, 16));
    for (const Placed &pl : placed) {
        const Picture &p = pics[pl.pic];
        int fw = p.w / std::max(1, p.frames), z = (fw * zoom > sheet_width - 2 * gap) ? 1 : zoom;
        for (int j = 0; j < p.h * z; ++j)
            for (int i = 0; i < fw * z; ++i) {
                size_t o = (size_t(j / z) * p.w + pl.frame * fw + i / z) * 3;
                RGBA c = rgb(p.rgb[o], p.rgb[o + 1], p.rgb[o + 2]);
                if (p.keyed && c.r == 0 && c.g == 0 && c.b == 0)
                    c = backdrop(i, j);
                sheet.set(pl.x + i, pl.y + j, c);
            }
    }
    for (auto &[text, pos] : labels)
        draw_text_mono(sheet, font_mono_bold, 10, pos.first, pos.second, text, rgb(220, 220, 200));
    save_png(sheet, argv[2]);
    return 0;
}
