// qorv_icon DATA_DIR SIZE OUT_PNG: the desktop icon of an episode, its level ship enlarged on a
// transparent square.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// ship-med.png: eleven banking frames side by side, frame 5 flying level.
constexpr int ship_frames = 11;
constexpr int level_frame = 5;

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qorv_icon DATA_DIR SIZE OUT_PNG\n");
        return 2;
    }
    const std::string ship_path = std::string(argv[1]) + "/ship-med.png";
    const int size = std::atoi(argv[2]);
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char *ship = stbi_load(ship_path.c_str(), &w, &h, &channels, 3);
    if (ship == nullptr || size <= 0) {
        std::fprintf(stderr, "qorv_icon: cannot read %s\n", ship_path.c_str());
        return 1;
    }
    const int frame_w = w / ship_frames;
    // The largest whole enlargement that fits, as the game enlarges its screen.
    const int zoom = std::max(1, std::min(size / frame_w, size / h));
    const int left = (size - frame_w * zoom) / 2;
    const int top = (size - h * zoom) / 2;
    std::vector<unsigned char> icon(size_t(size) * size * 4, 0);
    for (int y = 0; y < h * zoom && top + y < size; y++) {
        for (int x = 0; x < frame_w * zoom && left + x < size; x++) {
            const unsigned char *in = ship + (size_t(y / zoom) * w + level_frame * frame_w + x / zoom) * 3;
            // Black is the game's transparent colour.
            if (in[0] == 0 && in[1] == 0 && in[2] == 0)
                continue;
            unsigned char *out = icon.data() + (size_t(top + y) * size + left + x) * 4;
            std::copy(in, in + 3, out);
            out[3] = 255;
        }
    }
    stbi_image_free(ship);
    if (!stbi_write_png(argv[3], size, size, 4, icon.data(), size * 4)) {
        std::fprintf(stderr, "qorv_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
