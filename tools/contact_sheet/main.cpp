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
// Turns a directory of pictures into one PNG for checking by eye. File names are filtered and
// sorted, each picture is loaded as RGB, and its frame count and key flag come from the picture
// list or from defaults. A first pass only computes positions, because the sheet's height is known
// once the last shelf is filled; a second pass then copies the pixels and draws the labels.
constexpr int sheet_width = 1400;
// Upper limit for the enlargement; zoom_of lowers it for wide frames.
int zoom = 2;
constexpr int gap = 4;
constexpr int label_height = 12;

// Transparent (key) pixels show as a dark checker so shapes and their outlines read.
RGBA backdrop(int x, int y)
{
    // Squares are 4 sheet pixels wide at any zoom, since the caller passes enlarged offsets from
    // the frame's corner.
    return ((x / 4 + y / 4) & 1) ? rgb(40, 30, 48) : rgb(28, 22, 34);
}

struct Picture {
    std::string name;
    int w, h, frames;
    bool keyed;
    // Three bytes per pixel, rows without padding: pixel (x, y) starts at (y * w + x) * 3.
    std::vector<unsigned char> rgb;
};
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: qorv_contact_sheet DATA_DIR OUT_PNG [ZOOM [NAMES]]\n");
        return 2;
    }
    // Text that is not a number reads as 0 and is clamped to 1.
    if (argc > 3)
        zoom = std::clamp(std::atoi(argv[3]), 1, 8);
    // NAMES: comma-separated parts of file names to show; all pictures when absent.
    std::vector<std::string> filter;
    if (argc > 4)
        for (std::string rest = argv[4]; !rest.empty();) {
            // "boss,coin" yields "boss", then "coin"; without a comma, npos makes substr take all
            // that is left and the loop ends.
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
        // The comparison is case-sensitive, so ".PNG" is passed over.
        if ((ext == ".png" || ext == ".jpg" || ext == ".bmp") && wanted(n))
            names.push_back(n);
    }
    // Directory iteration has no specified order; sorting keeps the layout repeatable.
    std::sort(names.begin(), names.end());

    std::vector<Picture> pics;
    for (const std::string &n : names) {
        int w, h, comp;
        // The last argument forces three channels, so an alpha channel is dropped and transparency
        // rests on the key colour alone.
        unsigned char *d = stbi_load((std::string(argv[1]) + "/" + n).c_str(), &w, &h, &comp, 3);
        if (!d) {
            std::fprintf(stderr, "contact sheet: cannot read %s\n", n.c_str());
            continue;
        }
        auto it = known.find(n);
        int frames = it != known.end() ? it->second.frames : 1;
        // Unlisted pictures count as one frame and as keyed unless the name contains ".jpg".
        bool keyed = it != known.end() ? it->second.keyed : n.find(".jpg") == std::string::npos;
        if (n.rfind("font", 0) == 0)
            frames = 1;
        pics.push_back({n, w, h, frames, keyed, std::vector<unsigned char>(d, d + size_t(w) * h * 3)});
        stbi_image_free(d);
    }

    // Lay out: each picture is a block of its label over its frames (wrapping); blocks fill shelves left to
    // right. Wide frames are drawn smaller so a background still fits beside others.
    struct Placed {
        size_t pic;
        int frame, x, y;
    };
    auto zoom_of = [&](const Picture &p) {
        // With zoom 4, a frame 100 wide would take 400, over the limit of 360, so it gets 3.
        // Layout and drawing both call this and must agree.
        int fw = p.w / std::max(1, p.frames), z = zoom;
        while (z > 1 && fw * z > 360)
            --z;
        return z;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, std::pair<int, int>>> labels;
    int shelf_x = gap, shelf_y = gap, shelf_h = 0;
    for (size_t i = 0; i < pics.size(); ++i) {
        const Picture &p = pics[i];
        int fw = p.w / std::max(1, p.frames), z = zoom_of(p);
        std::string label =
            p.name + "  " + std::to_string(p.w) + "x" + std::to_string(p.h) + " /" + std::to_string(p.frames);
        // A 64 pixel frame at zoom 2 gives 1392 / 132 = 10 columns, so 19 frames need 2 rows.
        int cols = std::clamp((sheet_width - 2 * gap) / (fw * z + gap), 1, p.frames);
        int rows = (p.frames + cols - 1) / cols;
        int block_w = std::max(int(label.size()) * 6 + gap, cols * (fw * z + gap)) + gap * 2;
        int block_h = label_height + rows * (p.h * z + gap) + gap;
        // A block that would cross the right edge starts a new shelf, below the tallest block of
        // the current one.
        if (shelf_x + block_w > sheet_width) {
            shelf_x = gap;
            shelf_y += shelf_h;
            shelf_h = 0;
        }
        labels.push_back({label, {shelf_x, shelf_y + label_height - 2}});
        for (int f = 0; f < p.frames; ++f)
            placed.push_back(
                {i, f, shelf_x + (f % cols) * (fw * z + gap), shelf_y + label_height + (f / cols) * (p.h * z + gap)});
        shelf_x += block_w;
        shelf_h = std::max(shelf_h, block_h);
    }
    int y = shelf_y + shelf_h;
    Canvas sheet(sheet_width, y, rgb(12, 12, 16));
    for (const Placed &pl : placed) {
        const Picture &p = pics[pl.pic];
        int fw = p.w / std::max(1, p.frames), z = zoom_of(p);
        for (int j = 0; j < p.h * z; ++j)
            for (int i = 0; i < fw * z; ++i) {
                // Dividing by z repeats each source pixel z times both ways. With w 200, fw 20,
                // frame 2 and z 2, i = 5 and j = 3 read column 42 of row 1, offset 726.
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
