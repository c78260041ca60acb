// Frame pacing: frame_factor from the measured frame times, and the frame-rate overlay.
#include "core/pacing.h"

#include <array>
#include <cstdio>

#include "core/difficulty.h"
#include "core/font.h"
#include "core/state.h"
#include "platform/clock.h"

float frame_factor = 1.0f;
int32_t fps = 0;
int32_t show_fps = 0;

namespace {

// frame_factor is the mean of the last five frames, so that one slow frame moves nothing by a jump.
constexpr int SAMPLES = 5;
// The overlay shows the mean rate of 50 frames, renewed once every 50 frames it was drawn in.
constexpr int FPS_HISTORY = 50;
// The nominal frame in milliseconds: 28 at EASY, 25 at MEDIUM, 22 at HARD. A harder game runs faster.
constexpr int NOMINAL_FRAME_MS = 28;
constexpr int NOMINAL_FRAME_STEP_MS = 3;

std::array<float, SAMPLES> samples{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
int sample_index = 0;
uint32_t last_ticks = 0;

// Kept: never cleared while the program runs, not when the overlay goes off nor when a stage ends.
std::array<int32_t, FPS_HISTORY> fps_history{};
int fps_index = 0;
int32_t fps_shown = 0;

}  // namespace

void pacing_reset()
{
    frame_factor = 1.0f;
    fps = 0;
    show_fps = 0;
    samples.fill(1.0f);
    sample_index = 0;
    last_ticks = 0;
    fps_history.fill(0);
    fps_index = 0;
    fps_shown = 0;
}

void pacing_init()
{
    frame_factor = 1.0f;
    samples.fill(1.0f);
    sample_index = 0;
    show_fps = 0;
    last_ticks = plat_ticks();
}

void pacing_frame()
{
    const uint32_t now = plat_ticks();
    const uint32_t elapsed = now - last_ticks;
    const float dt = static_cast<float>(elapsed);
    last_ticks = now;

    const float nominal_inverse = 1.0f / static_cast<float>(NOMINAL_FRAME_MS - NOMINAL_FRAME_STEP_MS * difficulty);
    samples[sample_index] = dt * nominal_inverse;
    sample_index = (sample_index + 1) % SAMPLES;

    float sum = 0.0f;
    for (float s : samples)
        sum += s;
    // The mean of the five, as a product (a division would round differently).
    frame_factor = sum * 0.2f;

    // A frame too short to measure counts as 1 ms, so the rate stays finite and within three digits.
    const float rate_dt = elapsed == 0 ? 1.0f : dt;
    // Kept: a thousand as the float just below it, so a frame of exactly 1000/n ms shows n - 1.
    fps = static_cast<int32_t>((1.0f / rate_dt) * 999.99994f);
}

void fps_display()
{
    if (!show_fps || state_main != ST_PLAYING)
        return;
    fps_history[fps_index] = fps;
    int32_t sum = 0;
    for (int32_t f : fps_history)
        sum += f;
    fps_index++;
    if (fps_index > FPS_HISTORY - 1) {
        fps_shown = sum / FPS_HISTORY;
        fps_index = 0;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%03d FPS", fps_shown);
    // In the small font, at the bottom left over whatever the frame drew.
    font_print(text, FONT_07, 10, 230);
}
