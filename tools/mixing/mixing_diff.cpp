// qorv_mixing_diff: what the player hears change when the music is mixed by MikMod's standard mixer
// (the console build's choice) instead of the high-quality one SDL_mixer switches on. Each of the six
// game tracks is mixed both ways, from its start, at the game's rate, format and music volume, and
// the difference of the two is measured: its RMS and its peak, in dB of full scale and against the
// track's own RMS.
//
//   qorv_mixing_diff DATA_DIR [SECONDS]      (default 60 s of each track)
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "tools/mixing/mixer_drive.h"

const char *data_dir = ".";

namespace {

constexpr std::array<const char *, 6> tracks = {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"};
constexpr std::array<const char *, 4> extensions = {".s3m", ".mod", ".xm", ".ogg"};

// Every track's samples (16-bit, both channels interleaved), mixed one way.
std::vector<std::vector<int16_t>> mix_all(const std::string &dir, bool standard, double seconds)
{
    std::vector<std::vector<int16_t>> out;
    if (Mix_OpenAudio(22050, AUDIO_S16, 2, 256) < 0) {
        std::fprintf(stderr, "qorv_mixing_diff: no mixer: %s\n", Mix_GetError());
        std::exit(1);
    }
    if (standard && !plat_music_standard_mixer()) {
        std::fprintf(stderr, "qorv_mixing_diff: the music player is not a MikMod this program can reach\n");
        std::exit(1);
    }
    std::vector<Uint8> buffer(static_cast<size_t>(mixer_drive::bytes));
    const size_t wanted = static_cast<size_t>(seconds * 22050) * 2;
    for (const char *name : tracks) {
        Mix_Music *m = nullptr;
        for (const char *ext : extensions)
            if ((m = Mix_LoadMUS((dir + "/sounds/" + name + ext).c_str())) != nullptr)
                break;
        std::vector<int16_t> samples;
        if (m != nullptr) {
            Mix_VolumeMusic(64);
            Mix_PlayMusic(m, -1);
            while (samples.size() < wanted && mixer_drive::mix(buffer.data())) {
                const auto *s = reinterpret_cast<const int16_t *>(buffer.data());
                samples.insert(samples.end(), s, s + buffer.size() / 2);
            }
            Mix_HaltMusic();
            Mix_FreeMusic(m);
        }
        samples.resize(std::min(samples.size(), wanted));
        out.push_back(std::move(samples));
    }
    Mix_CloseAudio();
    return out;
}

double db(double x)
{
    return x > 0 ? 20 * std::log10(x) : -INFINITY;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: qorv_mixing_diff DATA_DIR [SECONDS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) < 0)
        return 1;
    const auto today = mix_all(dir, false, seconds);
    const auto standard = mix_all(dir, true, seconds);
    std::printf("music mixed by MikMod's standard mixer against the high-quality one, %.0f s of each track "
                "(dB of full scale; \"below\": under the track's own RMS)\n",
                seconds);
    std::printf("  %-8s %10s %10s %10s %10s %10s   %s\n", "track", "RMS today", "RMS now", "diff RMS", "below",
                "diff peak", "aligned: lag, diff RMS below the track");
    for (size_t t = 0; t < tracks.size(); t++) {
        const auto &a = today[t];
        const auto &b = standard[t];
        const size_t n = std::min(a.size(), b.size());
        double signal = 0, diff = 0, peak = 0;
        for (size_t i = 0; i < n; i++) {
            const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
            signal += static_cast<double>(a[i]) * a[i];
            diff += d * d;
            peak = std::max(peak, std::fabs(d));
        }
        const double k = n > 0 ? 1.0 / static_cast<double>(n) : 0;
        double other = 0;
        for (size_t i = 0; i < n; i++)
            other += static_cast<double>(b[i]) * b[i];
        // The mixers may start a track a few samples apart: the difference with the best offset too.
        int best_lag = 0;
        double best = diff;
        for (int lag = -64; lag <= 64; lag++) {
            double d2 = 0;
            for (size_t i = 128; i + 128 < n; i++) {
                const double d = static_cast<double>(a[i]) - static_cast<double>(b[i + static_cast<size_t>(2 * lag)]);
                d2 += d * d;
            }
            if (d2 < best) {
                best = d2;
                best_lag = lag;
            }
        }
        const double rms = std::sqrt(signal * k) / 32768, drms = std::sqrt(diff * k) / 32768;
        std::printf("  %-8s %7.1f dB %7.1f dB %7.1f dB %7.1f dB %7.1f dB   %+d samples, %.1f dB\n", tracks[t], db(rms),
                    db(std::sqrt(other * k) / 32768), db(drms), db(drms) - db(rms), db(peak / 32768), best_lag,
                    db(std::sqrt(best * k) / 32768) - db(rms));
    }
    SDL_Quit();
    return 0;
}
