// Data generator: the seven sound effects, synthesized and written as 22050 Hz 16-bit mono WAV.
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assetgen.h"
#include "snd_synth.h"

namespace {

constexpr double sr = 22050.0;

using Buffer = std::vector<double>;

Buffer make(double seconds)
{
    return Buffer(size_t(seconds * sr), 0.0);
}

// A noisy blast: noise through a falling low-pass, grit from sample-and-hold, a falling thump below it.
// Added into buf from `start` seconds on, scaled by gain.
void add_blast(Buffer &buf, double start, double dur, double cut0, double cut1, double thump0, double thump1,
               double tau, double gain, double hold_hz, uint32_t seed)
{
    Noise noise(seed);
    LowPass lp, lp2;
    double held = 0.0, hold_phase = 1.0, ph = 0.0;
    const size_t s0 = size_t(start * sr);
    for (size_t i = 0; i < size_t(dur * sr) && s0 + i < buf.size(); ++i) {
        const double t = double(i) / sr;
        hold_phase += hold_hz / sr;
        if (hold_phase >= 1.0) {
            hold_phase -= 1.0;
            held = noise.white();
        }
        const double cut = glide(t, cut0, cut1, dur * 0.8);
        const double n = lp2.step(lp.step(held, cut, sr), cut * 1.5, sr);
        ph += glide(t, thump0, thump1, dur * 0.5) / sr;
        const double body = osc_sine(ph) * env_exp(t, tau * 0.8);
        buf[s0 + i] += gain * env_ad(t, 0.002, tau) * (2.2 * n + 0.9 * body);
    }
}

// A struck bell: inharmonic partials with their own decays.
void add_bell(Buffer &buf, double start, double freq, double tau, double gain, bool glassy)
{
    struct Partial {
        double ratio, amp, decay;
    };
    constexpr Partial bright[] = {{1.0, 1.0, 1.0}, {2.0, 0.5, 0.7}, {3.0, 0.25, 0.45}, {4.2, 0.18, 0.3}};
    constexpr Partial glass[] = {{1.0, 1.0, 1.0}, {2.76, 0.45, 0.6}, {5.40, 0.25, 0.35}, {1.005, 0.6, 1.1}};
    const Partial *parts = glassy ? glass : bright;
    const size_t s0 = size_t(start * sr);
    for (size_t i = 0; s0 + i < buf.size(); ++i) {
        const double t = double(i) / sr;
        double v = 0.0;
        for (int k = 0; k < 4; ++k)
            v += parts[k].amp * osc_sine(freq * parts[k].ratio * t) * env_ad(t, 0.002, tau * parts[k].decay);
        buf[s0 + i] += gain * v;
    }
}

// A chiptune note: pulse wave with vibrato and a short decay to a sustain level.
void add_note(Buffer &buf, double start, double dur, double freq, double duty, double gain, double vib, double sustain)
{
    const size_t s0 = size_t(start * sr);
    double ph = 0.0;
    for (size_t i = 0; i < size_t(dur * sr) && s0 + i < buf.size(); ++i) {
        const double t = double(i) / sr;
        const double f = freq * (1.0 + vib * osc_sine(6.0 * t) * std::fmin(1.0, t * 8.0));
        ph += f / sr;
        const double env = sustain + (1.0 - sustain) * env_exp(t, 0.05);
        const double edges = std::fmin(1.0, std::fmin(t / 0.003, (dur - t) / 0.02));
        buf[s0 + i] += gain * env * edges * (0.75 * osc_pulse_bl(ph, f / sr, duty) + 0.25 * osc_triangle(ph));
    }
}

Buffer shot(Episode ep)
{
    Buffer b = make(0.075);
    Noise noise(11);
    StateVariable svf;
    double ph = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / sr;
        if (ep == Episode::episode1) {
            // A light laser chirp.
            const double f = glide(t, 1900.0, 480.0, 0.07);
            ph += f / sr;
            b[i] = env_ad(t, 0.001, 0.025) * (osc_pulse_bl(ph, f / sr, 0.25) * 0.7 + 0.3 * osc_triangle(ph * 0.5));
        } else {
            // A wet, organic snap: buzz through a falling resonant band-pass.
            const double f = glide(t, 620.0, 180.0, 0.08);
            ph += f / sr;
            svf.step(osc_saw_bl(ph, f / sr) + 0.3 * noise.white(), glide(t, 3200.0, 500.0, 0.06), 4.0, sr);
            b[i] = env_ad(t, 0.002, 0.03) * svf.band;
        }
    }
    finish(b, 0.55, 8, 64);
    return b;
}

Buffer hit(Episode ep)
{
    const bool ruvo = ep == Episode::ruvo;
    Buffer b = make(ruvo ? 0.7 : 0.55);
    // Impact: noise snap and a falling thump.
    add_blast(b, 0.0, 0.2, 7000.0, 900.0, ruvo ? 110.0 : 170.0, 45.0, 0.05, 0.8, 16000.0, 21);
    // The ring of struck armour.
    const double base = ruvo ? 311.0 : 523.0;
    const double ratios[] = {1.0, 2.49, 3.9, 5.63};
    const double amps[] = {0.5, 0.35, 0.22, 0.12};
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / sr;
        double v = 0.0;
        for (int k = 0; k < 4; ++k)
            v += amps[k] * osc_sine(base * ratios[k] * t + 0.15 * osc_sine(7.0 * t)) *
                 env_ad(t, 0.003, (ruvo ? 0.22 : 0.16) / (1.0 + 0.4 * k));
        b[i] += v;
    }
    finish(b, 0.85, 8, 256);
    return b;
}

Buffer foedst(Episode ep)
{
    const bool ruvo = ep == Episode::ruvo;
    Buffer b = make(0.42);
    add_blast(b, 0.0, 0.42, ruvo ? 4200.0 : 7500.0, 250.0, ruvo ? 140.0 : 210.0, 50.0, 0.085, 1.0,
              ruvo ? 7000.0 : 11000.0, 31);
    if (ruvo) {
        // A squelch on top: resonant sweep through the blast.
        StateVariable svf;
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = double(i) / sr;
            svf.step(b[i], glide(t, 1800.0, 300.0, 0.25), 3.0, sr);
            b[i] = 0.6 * b[i] + 0.8 * svf.band;
        }
    }
    finish(b, 0.8, 8, 512);
    return b;
}

Buffer bossdst(Episode ep)
{
    const bool ruvo = ep == Episode::ruvo;
    Buffer b = make(2.6);
    // A chain of blasts, each deeper than the last.
    const double at[] = {0.0, 0.16, 0.34, 0.58, 0.9, 1.25};
    for (int k = 0; k < 6; ++k)
        add_blast(b, at[k], 0.9, 6500.0 - 800.0 * k, 160.0, (ruvo ? 120.0 : 160.0) - 15.0 * k, 32.0, 0.12 + 0.03 * k,
                  1.0 - 0.08 * k, 9000.0 - 900.0 * k, 41 + k);
    // Rumble and a sub-bass fall under the whole of it.
    Noise noise(49);
    LowPass lp, lp2;
    double ph = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / sr;
        const double rumble = lp2.step(lp.step(noise.white(), 180.0, sr), 120.0, sr);
        ph += glide(t, ruvo ? 70.0 : 90.0, 24.0, 1.8) / sr;
        b[i] += env_ad(t, 0.05, 0.9) * (9.0 * rumble + 0.8 * osc_sine(ph));
    }
    // Normalized first, so the saturation shapes the peaks only.
    finish(b, 1.0, 0, 0);
    for (double &v : b)
        v = saturate(1.6 * v);
    finish(b, 0.92, 8, 2048);
    return b;
}

Buffer shipdst(Episode ep)
{
    const bool ruvo = ep == Episode::ruvo;
    Buffer b = make(1.4);
    // The ship powering down, then breaking apart.
    double ph = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / sr;
        const double f = glide(t, ruvo ? 660.0 : 990.0, 45.0, 0.9) * (1.0 + 0.03 * osc_sine(11.0 * t));
        ph += f / sr;
        const double tone = ruvo ? osc_saw_bl(ph, f / sr) : osc_pulse_bl(ph, f / sr);
        b[i] = 0.35 * tone * std::fmax(0.0, 1.0 - t / 1.0);
    }
    add_blast(b, 0.05, 1.3, 5000.0, 120.0, 130.0, 30.0, 0.3, 1.2, 8000.0, 51);
    add_blast(b, 0.28, 1.0, 3500.0, 100.0, 90.0, 28.0, 0.25, 0.8, 6000.0, 53);
    finish(b, 0.9, 8, 1024);
    return b;
}

Buffer bonus(Episode ep)
{
    Buffer b = make(0.6);
    if (ep == Episode::episode1) {
        // Two quick rising bell strokes: E6, B6.
        add_bell(b, 0.0, 1318.5, 0.18, 0.7, false);
        add_bell(b, 0.075, 1975.5, 0.22, 0.8, false);
    } else {
        // Glass chimes a fifth apart, with a beating partial.
        add_bell(b, 0.0, 1174.7, 0.2, 0.7, true);
        add_bell(b, 0.08, 1760.0, 0.25, 0.8, true);
    }
    finish(b, 0.75, 8, 512);
    return b;
}

Buffer extend(Episode ep)
{
    Buffer b = make(1.1);
    const double step = 0.075;
    if (ep == Episode::episode1) {
        // Rising C major fanfare, then the held top note with its third.
        const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
        for (int k = 0; k < 4; ++k)
            add_note(b, k * step, step, notes[k], 0.5, 0.5, 0.0, 0.8);
        add_note(b, 4 * step, 0.75, 2093.0, 0.5, 0.45, 0.012, 0.6);
        add_note(b, 4 * step, 0.75, 2637.0, 0.25, 0.3, 0.012, 0.6);
    } else {
        // The same shape in A minor, landing on a bright open fifth.
        const double notes[] = {880.0, 1046.5, 1318.5, 1760.0};
        for (int k = 0; k < 4; ++k)
            add_note(b, k * step, step, notes[k], 0.3, 0.5, 0.0, 0.8);
        add_note(b, 4 * step, 0.75, 1760.0, 0.3, 0.45, 0.015, 0.6);
        add_note(b, 4 * step, 0.75, 2637.0, 0.125, 0.3, 0.015, 0.6);
    }
    finish(b, 0.7, 8, 1024);
    return b;
}

void write_wav(const std::string &path, const Buffer &b)
{
    SF_INFO info{};
    info.samplerate = int(sr);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "qorv_assetgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (sf_write_double(f, b.data(), sf_count_t(b.size())) != sf_count_t(b.size())) {
        std::fprintf(stderr, "qorv_assetgen: cannot write %s: %s\n", path.c_str(), sf_strerror(f));
        std::exit(1);
    }
    sf_close(f);
}

}  // namespace

void gen_sounds(const GenContext &ctx)
{
    const std::string dir = ctx.out_dir + "/sounds/";
    write_wav(dir + "shot.wav", shot(ctx.episode));
    write_wav(dir + "hit.wav", hit(ctx.episode));
    write_wav(dir + "foedst.wav", foedst(ctx.episode));
    write_wav(dir + "bossdst.wav", bossdst(ctx.episode));
    write_wav(dir + "shipdst.wav", shipdst(ctx.episode));
    write_wav(dir + "bonus.wav", bonus(ctx.episode));
    write_wav(dir + "extend.wav", extend(ctx.episode));
}
