// Data generator: the music, composed here and written as 8-channel tracker modules with synthesized samples.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assetgen.h"
#include "snd_synth.h"

namespace {

constexpr int channels = 8;
constexpr int rows = 64;
constexpr int bar_rows = 16;  // a bar of 4/4 in sixteenths
constexpr int speed = 6;      // ticks per row, the tracker default, so only the tempo is ever set

// Amiga periods of the three tracker octaves at finetune 0: note 0 is C-1, 12 C-2, 24 C-3.
constexpr std::array<uint16_t, 36> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Playback rate of a sample at note n: C-2 plays at 8363 samples per second.
double note_rate(int n)
{
    return 8363.0 * std::pow(2.0, (n - 12) / 12.0);
}

// Effects we write. Vibrato keeps its default sine wave: the waveform commands are never written, since
// the player's random waveform would draw from the C library's random().
enum Effect : uint8_t {
    fx_arpeggio = 0x0,
    fx_vibrato = 0x4,
    fx_panning = 0x8,
    fx_volume = 0xC,
    fx_tempo = 0xF,
};

struct Cell {
    uint8_t sample = 0;  // 0: none
    int8_t note = -1;    // -1: none
    uint8_t effect = 0;
    uint8_t param = 0;
    [[nodiscard]] bool effect_free() const { return effect == 0 && param == 0; }
};

struct Sample {
    const char *name = "";
    std::vector<int8_t> data;
    int volume = 64;
    size_t loop_start = 0, loop_len = 0;  // bytes; loop_len 0: played once
};

enum SampleId : uint8_t {
    smp_kick = 1,
    smp_snare,
    smp_hat,
    smp_open_hat,
    smp_bass,
    smp_lead,
    smp_arp,
    smp_pad,
    smp_perc,  // tom in episode 1, a metal clang on Ruvo
    smp_crash,
    sample_count = smp_crash
};

// The note drums are tuned for: rendered at that note's rate, so they play back unchanged.
constexpr int drum_note = 24;
constexpr int hat_note = 35;

// How hard each sample is soft-clipped (see quantize). Kick, snare, bass and tom are played at or near the
// format's top volume, so only a denser sound makes them louder; on Ruvo the lead, pad and arpeggio too, since
// its drums and bass are clipped in their synthesis already.
constexpr double drive_kick = 5.0, drive_snare = 4.0, drive_bass = 4.0, drive_tom = 3.0;
constexpr double drive_ruvo_lead = 4.0, drive_ruvo_pad = 4.0, drive_ruvo_arp = 3.0;

// ---- Sample synthesis ----

// Scales to the full 8 bits. A `drive` above 0 then bends the sound through a soft clip that keeps its peak:
// the loud part of each hit or cycle is held up for longer, so the sound is denser at the same peak.
std::vector<int8_t> quantize(std::vector<double> v, double drive = 0.0)
{
    double m = 0.0;
    for (double x : v)
        m = std::fmax(m, std::fabs(x));
    if (v.size() % 2)
        v.push_back(0.0);
    std::vector<int8_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        double x = v[i] / (m > 0 ? m : 1.0);
        if (drive > 0.0)
            x = std::tanh(drive * x) / std::tanh(drive);
        out[i] = int8_t(std::lround(std::clamp(x * 127.0, -127.0, 127.0)));
    }
    return out;
}

// A looped tone built from harmonics, so every cycle is band-limited and the loop is seamless. The first
// `attack_cycles` cycles move from the opening towards the steady sound (t goes 0 to 1); the loop holds
// `loop_cycles` steady cycles. With `detune` a second voice runs loop_cycles + 1 cycles across the loop,
// which keeps the loop exact while the two voices beat.
Sample tone_sample(const char *name, int cycle, int attack_cycles, int loop_cycles, int harmonics,
                   const std::function<double(int, double)> &amp, const std::function<double(double)> &level,
                   double detune, const std::function<double(double)> &shape = nullptr, double drive = 0.0)
{
    const int attack = attack_cycles * cycle, total = attack + loop_cycles * cycle;
    const double ratio2 = double(loop_cycles + 1) / loop_cycles;
    std::vector<double> v(size_t(total) + 2, 0.0);
    for (int i = 0; i < total; ++i) {
        const double t = attack > 0 ? std::min(1.0, double(i) / attack) : 1.0;
        double x = 0.0;
        for (int k = 1; k <= harmonics; ++k) {
            const double a = amp(k, t);
            if (a == 0.0)
                continue;
            const double ph = 2.0 * synth_pi * k * i / cycle;
            x += a * (std::sin(ph) + detune * std::sin(ph * ratio2));
        }
        if (shape)
            x = shape(x);
        v[size_t(i) + 2] = x * level(t);
    }
    Sample s;
    s.name = name;
    s.data = quantize(v, drive);
    s.loop_start = size_t(attack) + 2;
    s.loop_len = size_t(loop_cycles) * cycle;
    if (s.loop_start % 2) {
        // Loops are counted in words: shift the whole sample by one sample of silence.
        s.data.insert(s.data.begin(), 0);
        s.data.pop_back();
        ++s.loop_start;
    }
    return s;
}

// A one-shot drum rendered by fn(t) at the rate of `note`, `seconds` long, faded out at its end.
Sample drum_sample(const char *name, int note, double seconds, const std::function<double(double)> &fn,
                   double drive = 0.0)
{
    const double rate = note_rate(note);
    const size_t n = size_t(seconds * rate);
    std::vector<double> v(n + 2, 0.0);
    for (size_t i = 0; i < n; ++i)
        v[i + 2] = fn(double(i) / rate) * std::min(1.0, double(n - i) / (0.01 * rate));
    Sample s;
    s.name = name;
    s.data = quantize(v, drive);
    return s;
}

double saw_amp(int k)
{
    return 1.0 / k;
}
double pulse_amp(int k, double duty)
{
    return std::sin(synth_pi * k * duty) / k;
}
// A gentle low-pass over harmonic number: 1 up to `corner`, then falling.
double rolloff(int k, double corner)
{
    return 1.0 / std::sqrt(1.0 + std::pow(k / corner, 4.0));
}

std::array<Sample, sample_count> make_samples(Episode ep)
{
    const bool ruvo = ep == Episode::ruvo;
    std::array<Sample, sample_count> s;
    const double drum_rate = note_rate(drum_note);

    {
        Noise noise(101);
        double ph = 0.0;
        s[smp_kick - 1] = drum_sample("kick", drum_note, ruvo ? 0.42 : 0.3, [&](double t) {
            ph += glide(t, ruvo ? 130.0 : 160.0, ruvo ? 36.0 : 45.0, ruvo ? 0.16 : 0.11) / drum_rate;
            const double body = osc_sine(ph) * env_exp(t, ruvo ? 0.16 : 0.1);
            const double click = noise.white() * env_exp(t, 0.003);
            return ruvo ? saturate(2.2 * body + 0.3 * click) : body + 0.25 * click;
        }, drive_kick);
        s[smp_kick - 1].volume = 64;
    }
    {
        Noise noise(102);
        StateVariable svf, ring;
        double ph = 0.0;
        s[smp_snare - 1] = drum_sample("snare", drum_note, ruvo ? 0.32 : 0.22, [&](double t) {
            ph += glide(t, 240.0, 175.0, 0.05) / drum_rate;
            const double n = noise.white();
            svf.step(n, ruvo ? 2600.0 : 4200.0, 0.8, drum_rate);
            const double tone = osc_sine(ph) * env_exp(t, 0.04);
            double v = 0.9 * (svf.band + 0.5 * svf.high) * env_exp(t, ruvo ? 0.09 : 0.06) + 0.6 * tone;
            if (ruvo) {
                ring.step(n, 1750.0, 9.0, drum_rate);
                v = saturate(1.5 * v + 0.5 * ring.band * env_exp(t, 0.12));
            }
            return v;
        }, drive_snare);
        s[smp_snare - 1].volume = 58;
    }
    for (int open = 0; open < 2; ++open) {
        Noise noise(103 + open);
        StateVariable svf;
        LowPass lp;
        const double rate = note_rate(hat_note);
        s[(open ? smp_open_hat : smp_hat) - 1] =
            drum_sample(open ? "open hat" : "hat", hat_note, open ? 0.3 : 0.06, [&](double t) {
                svf.step(noise.white(), ruvo ? 6000.0 : 8500.0, 0.7, rate);
                const double v = ruvo ? lp.step(svf.high, 7000.0, rate) : svf.high;
                return v * env_ad(t, 0.001, open ? 0.11 : 0.018);
            });
        s[(open ? smp_open_hat : smp_hat) - 1].volume = open ? 30 : 34;
    }
    if (!ruvo) {
        double ph = 0.0;
        s[smp_perc - 1] = drum_sample("tom", drum_note, 0.35, [&](double t) {
            ph += glide(t, 210.0, 110.0, 0.2) / drum_rate;
            return osc_sine(ph) * env_exp(t, 0.13) + 0.15 * osc_sine(2.0 * ph) * env_exp(t, 0.03);
        }, drive_tom);
        s[smp_perc - 1].volume = 46;
    } else {
        s[smp_perc - 1] = drum_sample("metal", drum_note, 0.4, [&](double t) {
            const double m = osc_sine(1327.0 * t) * 2.2 * env_exp(t, 0.08);
            return osc_sine(431.0 * t + m) * env_ad(t, 0.001, 0.11) + 0.3 * osc_sine(2217.0 * t) * env_exp(t, 0.05);
        });
        s[smp_perc - 1].volume = 34;
    }
    {
        Noise noise(105);
        StateVariable svf;
        s[smp_crash - 1] = drum_sample("crash", drum_note, 1.3, [&](double t) {
            svf.step(noise.white(), ruvo ? 3800.0 : 5200.0, 0.6, drum_rate);
            return (svf.high + 0.4 * svf.band) * env_ad(t, 0.002, ruvo ? 0.45 : 0.38);
        });
        s[smp_crash - 1].volume = 30;
    }

    // Tones. At C-2 a cycle of 128 samples sounds C2, 64 C3, 32 C4.
    if (!ruvo) {
        // A plucked saw-square bass whose brightness falls quickly.
        s[smp_bass - 1] = tone_sample(
            "bass", 128, 10, 2, 40,
            [](int k, double t) {
                return (0.7 * saw_amp(k) + 0.3 * pulse_amp(k, 0.5)) * rolloff(k, 16.0 - 12.0 * std::sqrt(t));
            },
            [](double t) { return 1.0 - 0.35 * t; }, 0.0, nullptr, drive_bass);
        s[smp_bass - 1].volume = 58;
        // A bright quarter-pulse lead that settles a little after its attack.
        s[smp_lead - 1] = tone_sample(
            "lead", 32, 24, 16, 10, [](int k, double t) { return pulse_amp(k, 0.25) * rolloff(k, 9.0 - 3.0 * t); },
            [](double t) { return 1.0 - 0.3 * t; }, 0.0);
        s[smp_lead - 1].volume = 48;
        // A square pluck for the arpeggios: a fast decay to a low sustain.
        s[smp_arp - 1] = tone_sample(
            "arp", 32, 40, 8, 9, [](int k, double t) { return pulse_amp(k, 0.5) * rolloff(k, 8.0 - 5.0 * t); },
            [](double t) { return 0.15 + 0.85 * std::pow(1.0 - t, 2.0); }, 0.0);
        s[smp_arp - 1].volume = 36;
        // A soft chorused string pad.
        s[smp_pad - 1] = tone_sample(
            "pad", 64, 40, 120, 10, [](int k, double) { return saw_amp(k) * rolloff(k, 5.0); },
            [](double t) { return 0.2 + 0.8 * t; }, 0.8);
        s[smp_pad - 1].volume = 32;
    } else {
        // A heavy, distorted bass: saw plus a square below it, clipped.
        s[smp_bass - 1] = tone_sample(
            "bass", 128, 6, 2, 36,
            [](int k, double t) { return (0.6 * saw_amp(k) + (k == 1 ? 0.5 : 0.0)) * rolloff(k, 10.0 - 5.0 * t); },
            [](double t) { return 1.0 - 0.2 * t; }, 0.0, [](double x) { return std::tanh(2.5 * x); }, drive_bass);
        s[smp_bass - 1].volume = 54;
        // A hollow, reedy lead: odd harmonics with a touch of the second.
        s[smp_lead - 1] = tone_sample(
            "lead", 32, 30, 16, 9,
            [](int k, double t) {
                const double odd = k % 2 ? std::pow(double(k), -1.4) : (k == 2 ? 0.12 : 0.0);
                return odd * rolloff(k, 7.0 - 3.0 * t);
            },
            [](double t) { return 0.8 + 0.2 * std::sin(synth_pi * t); }, 0.0, nullptr, drive_ruvo_lead);
        s[smp_lead - 1].volume = 42;
        // Glassy mallet for the arpeggios.
        s[smp_arp - 1] = tone_sample(
            "arp", 32, 60, 8, 8,
            [](int k, double t) {
                return k == 1 ? 1.0 : k == 3 ? 0.4 * (1.0 - t) : k == 5 ? 0.25 * (1.0 - t) : 0.0;
            },
            [](double t) { return 0.1 + 0.9 * std::pow(1.0 - t, 1.5); }, 0.0, nullptr, drive_ruvo_arp);
        s[smp_arp - 1].volume = 32;
        // A dark, wide pad.
        s[smp_pad - 1] = tone_sample(
            "pad", 64, 60, 120, 8, [](int k, double) { return saw_amp(k) * rolloff(k, 3.0); },
            [](double t) { return 0.1 + 0.9 * t; }, 1.0, nullptr, drive_ruvo_pad);
        s[smp_pad - 1].volume = 30;
    }
    return s;
}

// ---- Composition ----

enum class Sec {
    intro,
    verse,
    chorus,
    breakdown,
    bridge
};

struct Position {
    Sec sec;
    int part;  // 0: first four bars of the section, 1: the second four
    int energy;
};

struct Style {
    bool ruvo;
    int bpm;
    int tonic;  // pitch class
    std::array<int, 7> scale;
    int energy_base;  // 0 for the title music, the stage number otherwise
    uint32_t seed;
};

constexpr std::array<int, 7> major = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> minor = {0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> harmonic_minor = {0, 2, 3, 5, 7, 8, 11};
constexpr std::array<int, 7> phrygian = {0, 1, 3, 5, 7, 8, 10};

using Prog = std::array<int, 4>;  // chord roots as scale degrees, one per bar

struct Pools {
    std::vector<Prog> verse, chorus, bridge, calm;
};

const Pools major_pools = {{{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 0, 4}, {5, 3, 0, 4}},
                           {{3, 4, 2, 5}, {3, 4, 0, 0}, {5, 3, 0, 4}, {3, 0, 4, 5}},
                           {{1, 4, 0, 5}, {5, 2, 3, 4}, {3, 5, 1, 4}},
                           {{0, 3, 0, 3}, {5, 3, 5, 4}, {0, 5, 3, 4}}};
const Pools minor_pools = {{{0, 5, 2, 6}, {0, 0, 5, 6}, {0, 3, 5, 4}, {0, 6, 5, 6}},
                           {{5, 6, 0, 0}, {0, 5, 3, 4}, {3, 5, 6, 0}, {5, 3, 0, 6}},
                           {{3, 4, 5, 6}, {1, 4, 0, 0}, {5, 6, 3, 4}},
                           {{0, 5, 0, 5}, {0, 6, 5, 6}, {0, 1, 0, 1}}};

// Channels, and the instruments' note ranges: MIDI pitch of tracker note 0 for each tone sample.
enum Channel {
    ch_kick,
    ch_snare,
    ch_hat,
    ch_bass,
    ch_lead,
    ch_echo,
    ch_arp,
    ch_pad
};
constexpr int bass_base = 24, lead_base = 48, arp_base = 48, pad_base = 36;
constexpr std::array<uint8_t, channels> pans = {0x80, 0x78, 0xA8, 0x80, 0x78, 0xB8, 0x98, 0x6C};

// Hash of numbers, for choices that must not depend on the order they are made in.
uint32_t mix_seed(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h ? h : 1;
}

struct Composer {
    Style st;
    std::vector<Position> song;
    std::array<std::vector<Cell>, channels> line;  // the whole song per channel, row by row
    Prog prog_verse{}, prog_chorus{}, prog_bridge{}, prog_calm{};

    [[nodiscard]] int total_rows() const { return int(song.size()) * rows; }

    [[nodiscard]] const Prog &prog(Sec s) const
    {
        switch (s) {
        case Sec::verse:
            return prog_verse;
        case Sec::chorus:
            return prog_chorus;
        case Sec::bridge:
            return prog_bridge;
        default:
            return prog_calm;
        }
    }

    // The lowest MIDI pitch of the tonic at or above `lo`.
    [[nodiscard]] int tonic_at(int lo) const { return lo + ((st.tonic - lo) % 12 + 12) % 12; }

    // MIDI pitch of scale degree d (any integer) counted from the tonic pitch `tonic`.
    [[nodiscard]] int pitch(int d, int tonic) const
    {
        const int o = d >= 0 ? d / 7 : -((-d + 6) / 7);
        return tonic + st.scale[size_t(d - 7 * o)] + 12 * o;
    }

    // A note given as a MIDI pitch, folded into the tracker's three octaves.
    static void note(Cell &c, int sample, int midi, int base)
    {
        int n = midi - base;
        while (n < 0)
            n += 12;
        while (n > 35)
            n -= 12;
        c.sample = uint8_t(sample);
        c.note = int8_t(n);
    }
    // A drum or other sample at a tracker note.
    static void hit(Cell &c, int sample, int n)
    {
        c.sample = uint8_t(sample);
        c.note = int8_t(n);
    }
    static void effect(Cell &c, uint8_t fx, uint8_t param)
    {
        c.effect = fx;
        c.param = param;
    }

    void plan()
    {
        // Bars sized to the tempo: 64 rows of 6 ticks at 2.5 / bpm seconds a tick; about 90 s a loop.
        const double pattern_seconds = rows * speed * 2.5 / st.bpm;
        int n = int(std::lround(88.0 / pattern_seconds));
        n = std::clamp(n + (n % 2), 10, 14);
        struct Slot {
            Sec sec;
            int part;
        };
        constexpr std::array<Slot, 14> layout = {{{Sec::intro, 0},
                                                  {Sec::verse, 0},
                                                  {Sec::verse, 1},
                                                  {Sec::chorus, 0},
                                                  {Sec::chorus, 1},
                                                  {Sec::breakdown, 0},
                                                  {Sec::verse, 0},
                                                  {Sec::verse, 1},
                                                  {Sec::chorus, 0},
                                                  {Sec::chorus, 1},
                                                  {Sec::bridge, 0},
                                                  {Sec::bridge, 1},
                                                  {Sec::chorus, 0},
                                                  {Sec::chorus, 1}}};
        for (int i = 0; i < n; ++i) {
            const Slot s = layout[size_t(i)];
            int e = st.energy_base;
            switch (s.sec) {
            case Sec::intro:
                e -= 1;
                break;
            case Sec::chorus:
                e += 1;
                break;
            case Sec::breakdown:
                e -= 2;
                break;
            default:
                break;
            }
            if (i > 5 && (s.sec == Sec::verse || s.sec == Sec::chorus))
                e += 1;  // the second round builds on the first
            song.push_back({s.sec, s.part, std::clamp(e, 0, 5)});
        }
        for (auto &l : line)
            l.assign(size_t(total_rows()), Cell{});

        const Pools &pools = st.scale == major ? major_pools : minor_pools;
        Noise rng(st.seed);
        prog_verse = pools.verse[rng.next() % pools.verse.size()];
        prog_chorus = pools.chorus[rng.next() % pools.chorus.size()];
        prog_bridge = pools.bridge[rng.next() % pools.bridge.size()];
        prog_calm = pools.calm[rng.next() % pools.calm.size()];
    }

    [[nodiscard]] int chord_at(int pos, int bar) const { return prog(song[size_t(pos)].sec)[size_t(bar)]; }
    [[nodiscard]] bool has_lead(const Position &p) const
    {
        return p.sec == Sec::verse || p.sec == Sec::chorus || p.sec == Sec::bridge;
    }
    // Whether the next position starts something new, so this one ends with a fill.
    [[nodiscard]] bool ends_section(int pos) const
    {
        const Position &p = song[size_t(pos)];
        if (pos + 1 == int(song.size()))
            return true;
        return p.part == 1 || song[size_t(pos) + 1].sec != p.sec;
    }

    // ---- Drums ----

    // Per step: '.' nothing, 'X' full, 'x' normal, 'g' ghost, 'o' open hat, 'm' the percussion sample.
    void drum_bar(int ch, int row0, const char *pat, int sample)
    {
        for (int s = 0; s < bar_rows; ++s) {
            const char c = pat[s];
            if (c == '.')
                continue;
            Cell &cell = line[size_t(ch)][size_t(row0 + s)];
            int smp = sample;
            if (c == 'o')
                smp = smp_open_hat;
            else if (c == 'm')
                smp = smp_perc;
            hit(cell, smp, smp == smp_hat || smp == smp_open_hat ? hat_note : drum_note);
            if (c == 'x')
                effect(cell, fx_volume, 40);
            else if (c == 'g')
                effect(cell, fx_volume, 18);
        }
    }

    void drums(int pos)
    {
        const Position &p = song[size_t(pos)];
        const int e = p.energy;
        const bool calm = p.sec == Sec::breakdown;
        static constexpr const char *kick1[6] = {"................", "X.......X.......", "X.......X.X.....",
                                                 "X.....X.X.......", "X...X...X...X...", "X...X...X...X.X."};
        static constexpr const char *kick2[6] = {"................", "X...............", "X.........X.....",
                                                 "X..X......X..X..", "X..X..X...X..X..", "X.XX..X.X.X..XX."};
        static constexpr const char *snare1[6] = {"................", "................", "....X.......X...",
                                                  "....X.......X...", "....X.......X..g", "....X..g....X.g."};
        static constexpr const char *snare2[6] = {"................", "................", "........X.......",
                                                  "........X.......", "........X.....g.", "....g...X..g..X."};
        static constexpr const char *hat1[6] = {"................", "..x...x...x...x.", "g.x.g.x.g.x.g.x.",
                                                "xgxgxgxgxgxgxgxg", "xgxgxgxgxgxgxgog", "xgxgxgxgxgxgxgog"};
        static constexpr const char *hat2[6] = {"................", "....m.......m...", "x...x.m.x...x.m.",
                                                "x.x.x.x.x.x.x.m.", "xgxgxgmgxgxgxgmg", "xgxgxgmgxgxgxgmo"};
        const auto &kick = st.ruvo ? kick2 : kick1;
        const auto &snare = st.ruvo ? snare2 : snare1;
        const auto &hat = st.ruvo ? hat2 : hat1;
        for (int bar = 0; bar < 4; ++bar) {
            const int row0 = pos * rows + bar * bar_rows;
            const bool fill = bar == 3 && ends_section(pos) && e >= 2 && !calm;
            if (!calm)
                drum_bar(ch_kick, row0, kick[e], smp_kick);
            if (fill) {
                if (st.ruvo)
                    drum_bar(ch_snare, row0, e >= 4 ? "X..X..X.XgXgXXXX" : "........X.X.XXXX", smp_snare);
                else
                    tom_fill(row0, e);
            } else if (!calm) {
                drum_bar(ch_snare, row0, snare[e], smp_snare);
            }
            const int he = calm ? std::min(e, 1) : e;
            drum_bar(ch_hat, row0, hat[he], smp_hat);
        }
        // A crash opens every loud section.
        if (p.part == 0 && e >= 2 && p.sec != Sec::verse && !calm) {
            Cell &c = line[ch_hat][size_t(pos * rows)];
            c = Cell{};
            hit(c, smp_crash, drum_note);
        }
    }

    void tom_fill(int row0, int e)
    {
        drum_bar(ch_snare, row0, "X.......x.x.....", smp_snare);
        const int steps[] = {8, 10, 12, 13, 14, 15};
        const int notes[] = {28, 28, 24, 24, 21, 19};
        const int first = e >= 4 ? 0 : 2;
        for (int i = first; i < 6; ++i) {
            Cell &c = line[ch_snare][size_t(row0 + steps[i])];
            c = Cell{};
            hit(c, smp_perc, notes[i]);
        }
    }

    // ---- Bass ----

    void bass(int pos)
    {
        const Position &p = song[size_t(pos)];
        const int e = p.sec == Sec::breakdown ? std::min(p.energy, 1) : p.energy;
        // 'R' root, 'F' fifth, 'O' octave, '-' hold, '.' cut.
        static constexpr const char *bass1[6] = {"R---------------", "R-------R-------", "R-.RR-.RR-.RR-.R",
                                                 "R.R.R.R.R.R.F.R.", "R.O.R.O.R.O.R.O.", "R.ORR.ORR.ORR.OF"};
        static constexpr const char *bass2[6] = {"R---------------", "R---------------", "R-----R-R-------",
                                                 "R.RR.R.RR.R.RR.R", "R.RRR.RRR.RRF.O.", "RRR.RRR.RRR.RORF"};
        const char *pat = (st.ruvo ? bass2 : bass1)[e];
        for (int bar = 0; bar < 4; ++bar) {
            const int chord = chord_at(pos, bar);
            const int root = fold(pitch(chord, tonic_at(36)), 33, 47);
            for (int s = 0; s < bar_rows; ++s) {
                Cell &c = line[ch_bass][size_t(pos * rows + bar * bar_rows + s)];
                switch (pat[s]) {
                case 'R':
                    note(c, smp_bass, root, bass_base);
                    break;
                case 'F':
                    note(c, smp_bass, pitch(chord + 4, 36) - pitch(chord, 36) + root, bass_base);
                    break;
                case 'O':
                    note(c, smp_bass, root + 12, bass_base);
                    break;
                case '.':
                    effect(c, fx_volume, 0);
                    break;
                default:
                    break;
                }
            }
        }
    }

    static int fold(int midi, int lo, int hi)
    {
        while (midi < lo)
            midi += 12;
        while (midi > hi)
            midi -= 12;
        return midi;
    }

    // ---- Harmony: arpeggios and pad ----

    void harmony(int pos)
    {
        const Position &p = song[size_t(pos)];
        const bool calm = p.sec == Sec::intro || p.sec == Sec::breakdown;
        const bool arp_on = p.energy >= 3 || calm;
        const bool pad_on =
            calm || st.energy_base == 0 || p.sec == Sec::chorus || p.sec == Sec::bridge || p.energy >= 4;
        for (int bar = 0; bar < 4; ++bar) {
            const int chord = chord_at(pos, bar);
            const int row0 = pos * rows + bar * bar_rows;
            if (arp_on) {
                // Up and down through the chord; sixteenths when the music is busy.
                static constexpr int order[8] = {0, 2, 4, 7, 9, 7, 4, 2};
                const int step = (p.energy >= 4 && !st.ruvo) ? 1 : 2;
                for (int s = 0, k = 0; s < bar_rows; s += step, ++k) {
                    Cell &c = line[ch_arp][size_t(row0 + s)];
                    note(c, smp_arp, pitch(chord + order[k % 8], tonic_at(48)), arp_base);
                    effect(c, fx_volume, uint8_t(k % 2 ? 20 : 30));
                }
            }
            if (pad_on) {
                const int root = fold(pitch(chord, tonic_at(48)), 50, 61);
                for (int s = 0; s < bar_rows; ++s) {
                    Cell &c = line[ch_pad][size_t(row0 + s)];
                    if (s == 0 && (bar == 0 || chord != chord_at(pos, bar - 1) || st.ruvo))
                        note(c, smp_pad, root, pad_base);
                    if (!st.ruvo) {
                        // The chord as a fast arpeggio on one voice.
                        const int third = pitch(chord + 2, 48) - pitch(chord, 48);
                        const int fifth = pitch(chord + 4, 48) - pitch(chord, 48);
                        effect(c, fx_arpeggio, uint8_t(third << 4 | fifth));
                    }
                }
            } else if (bar == 0) {
                effect(line[ch_pad][size_t(row0)], fx_volume, 0);
            }
            if (!arp_on && bar == 0)
                effect(line[ch_arp][size_t(row0)], fx_volume, 0);
        }
    }

    // ---- Melody ----

    struct Phrase {
        std::array<char, 8 * bar_rows> rhythm;  // 'x' onset, '-' hold, '.' rest
        std::array<int, 8 * bar_rows> degree;
    };

    // Eight bars over the section's chords: a two-bar motif, its echo on the third bar, a cadence; then the
    // motif again and a new ending that comes home.
    [[nodiscard]] Phrase compose(Sec sec, int density, uint32_t seed) const
    {
        static constexpr const char *bright[] = {"x---x---x-x-x---", "x---x--x--x-x---", "x--x--x-x-x-x---",
                                                 "x-x-x---x---x-x-", "x-x-x-x-x---x---", "x-xx-x-x-x--x-x-",
                                                 "x-x-x-x-x-x-x-x-"};
        static constexpr const char *dark[] = {"x-------x---x---", "x-----x---x-----", "x--x--x---------",
                                               "x---x-------x-x-", "x-x-x-----x-----", "x--x--x-x---x---",
                                               "x-x-x-x-x--x--x-"};
        static constexpr const char *cadence[] = {"x-------x-----..", "x---x---------..", "x-x-x---------..",
                                                  "x-------------.."};
        const auto &pool = st.ruvo ? dark : bright;
        Noise rng(seed);
        auto pick = [&](int lo, int hi) { return lo + int(rng.next() % uint32_t(hi - lo + 1)); };
        const int lo_d = st.ruvo ? 2 : 4, hi_d = st.ruvo ? 10 : 12;
        const Prog &pr = prog(sec);
        const int d0 = std::clamp(density - 1, 0, 4);
        const char *r0 = pool[pick(d0, d0 + 2)];
        const char *r1 = pool[pick(d0, d0 + 2)];
        const char *r2 = pool[pick(d0, d0 + 2)];
        const char *bars[8] = {r0, r1, r0, cadence[pick(0, 3)], r0, r1, r2, cadence[pick(0, 3)]};

        Phrase ph{};
        for (int b = 0; b < 8; ++b)
            for (int s = 0; s < bar_rows; ++s)
                ph.rhythm[size_t(b * bar_rows + s)] = bars[b][s];

        auto nearest_chord_tone = [&](int chord, int from) {
            int best = from, best_dist = 1000;
            for (int d = lo_d - 7; d <= hi_d + 7; ++d) {
                const int rel = ((d - chord) % 7 + 7) % 7;
                if ((rel != 0 && rel != 2 && rel != 4) || d < lo_d || d > hi_d)
                    continue;
                const int dist = std::abs(d - from) * 2 + int(rng.next() % 2);
                if (dist < best_dist) {
                    best_dist = dist;
                    best = d;
                }
            }
            return best;
        };
        int prev = pitch_start(pr[0]);
        auto walk_bar = [&](int b, int chord) {
            for (int s = 0; s < bar_rows; ++s) {
                const size_t i = size_t(b * bar_rows + s);
                if (ph.rhythm[i] != 'x')
                    continue;
                if (s % 8 == 0) {
                    prev = nearest_chord_tone(chord, prev + pick(-1, 1));
                } else {
                    static constexpr int steps[] = {-2, -1, -1, 1, 1, 2, -1, 1, 3, -3};
                    prev += steps[rng.next() % 10];
                    if (prev < lo_d)
                        prev = lo_d + 1;
                    if (prev > hi_d)
                        prev = hi_d - 1;
                }
                ph.degree[i] = prev;
            }
        };
        walk_bar(0, pr[0]);
        walk_bar(1, pr[1]);
        // Bar 3 repeats the motif's first bar moved with the harmony, as a whole, by octaves into range.
        int lowest = hi_d, highest = lo_d;
        for (int s = 0; s < bar_rows; ++s)
            if (ph.rhythm[size_t(s)] == 'x') {
                lowest = std::min(lowest, ph.degree[size_t(s)]);
                highest = std::max(highest, ph.degree[size_t(s)]);
            }
        int shift = pr[2] - pr[0];
        while (highest + shift > hi_d && lowest + shift - 7 >= lo_d)
            shift -= 7;
        while (lowest + shift < lo_d && highest + shift + 7 <= hi_d)
            shift += 7;
        for (int s = 0; s < bar_rows; ++s)
            ph.degree[size_t(2 * bar_rows + s)] = std::clamp(ph.degree[size_t(s)] + shift, lo_d, hi_d);
        prev = ph.degree[size_t(2 * bar_rows)];
        walk_bar(3, pr[3]);
        // The answer: the motif once more, then a new bar and a cadence on the tonic.
        for (int s = 0; s < 2 * bar_rows; ++s)
            ph.degree[size_t(4 * bar_rows + s)] = ph.degree[size_t(s)];
        prev = ph.degree[size_t(5 * bar_rows)];
        walk_bar(6, pr[2]);
        walk_bar(7, pr[3]);
        for (int s = bar_rows - 1; s >= 0; --s) {
            const size_t i = size_t(7 * bar_rows + s);
            if (ph.rhythm[i] == 'x') {
                // The last note lands on the chord's root, near where the line is.
                int d = pr[3];
                while (d + 7 <= hi_d && std::abs(d + 7 - ph.degree[i]) < std::abs(d - ph.degree[i]))
                    d += 7;
                while (d < lo_d)
                    d += 7;
                ph.degree[i] = d;
                break;
            }
        }
        return ph;
    }

    [[nodiscard]] int pitch_start(int chord) const { return chord + (st.ruvo ? 5 : 7); }

    void melody()
    {
        // One phrase per section kind, so a returning section brings its tune back.
        std::array<Phrase, 5> phrases{};
        for (int k = 0; k < 5; ++k)
            phrases[size_t(k)] =
                compose(Sec(k), st.energy_base + (Sec(k) == Sec::chorus ? 1 : 0), mix_seed(st.seed, uint32_t(k)));
        // Held inside the lead's three octaves, so no line is ever folded: the top of the melody is the
        // twelfth degree, 21 semitones over the tonic at most.
        const int tonic = tonic_at(st.ruvo ? 48 : 51);
        for (int pos = 0; pos < int(song.size()); ++pos) {
            const Position &p = song[size_t(pos)];
            if (!has_lead(p)) {
                effect(line[ch_lead][size_t(pos * rows)], fx_volume, 0);
                continue;
            }
            const Phrase &ph = phrases[size_t(p.sec)];
            int held = 0;
            for (int r = 0; r < rows; ++r) {
                const size_t i = size_t(p.part * rows + r);
                Cell &c = line[ch_lead][size_t(pos * rows + r)];
                const char k = ph.rhythm[i];
                if (k == 'x') {
                    int midi = pitch(ph.degree[i], tonic);
                    if (p.sec == Sec::bridge)
                        midi -= st.ruvo ? 0 : 12;  // the bridge sings lower
                    note(c, smp_lead, midi, lead_base);
                    held = 0;
                } else if (k == '.') {
                    effect(c, fx_volume, 0);
                } else if (++held >= 2) {
                    // Vibrato grows into long notes.
                    effect(c, fx_vibrato, st.ruvo ? 0x35 : 0x53);
                }
            }
        }
    }

    // The echo: the lead delayed and quieter, wrapping from the end of the song to its start.
    void echo()
    {
        const int delay = st.ruvo ? 6 : 3;
        const int n = total_rows();
        for (int r = 0; r < n; ++r) {
            const int pos = r / rows;
            const Position &p = song[size_t(pos)];
            const bool on = has_lead(p) && p.energy >= 3;
            const Cell &src = line[ch_lead][size_t((r - delay + n) % n)];
            Cell &dst = line[ch_echo][size_t(r)];
            if (!on) {
                if (r % rows == 0)
                    effect(dst, fx_volume, 0);
                continue;
            }
            if (src.note >= 0) {
                dst.sample = src.sample;
                dst.note = src.note;
                effect(dst, fx_volume, st.ruvo ? 14 : 16);
            } else if (src.effect == fx_volume && src.param == 0) {
                effect(dst, fx_volume, 0);
            }
        }
    }

    // Tempo and panning at the very start: the player resets both whenever the song starts again.
    void controls()
    {
        bool tempo_set = false;
        for (int ch = 0; ch < channels && !tempo_set; ++ch) {
            Cell &c = line[size_t(ch)][0];
            if (c.effect_free()) {
                effect(c, fx_tempo, uint8_t(st.bpm));
                tempo_set = true;
            }
        }
        if (!tempo_set)
            effect(line[ch_hat][0], fx_tempo, uint8_t(st.bpm));
        for (int ch = 0; ch < channels; ++ch)
            for (int r = 0; r < rows; ++r) {
                Cell &c = line[size_t(ch)][size_t(r)];
                if (c.effect_free()) {
                    effect(c, fx_panning, pans[size_t(ch)]);
                    break;
                }
            }
    }

    void compose_song()
    {
        plan();
        for (int pos = 0; pos < int(song.size()); ++pos) {
            drums(pos);
            bass(pos);
            harmony(pos);
        }
        melody();
        echo();
        controls();
    }
};

// ---- The module file ----

void put_be16(std::vector<uint8_t> &out, size_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v & 0xFF));
}

void put_text(std::vector<uint8_t> &out, const std::string &s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

// The game plays its music at half the mixer's volume from the start (the volume buttons' middle), so every
// volume of the song is written twice as loud as composed, as far as the format's 64 allows.
uint8_t louder(int volume)
{
    return uint8_t(std::min(64, 2 * volume));
}

std::vector<uint8_t> module_bytes(const std::string &title, const std::array<Sample, sample_count> &samples,
                                  const Composer &c)
{
    std::vector<uint8_t> out;
    put_text(out, title, 20);
    for (int i = 0; i < 31; ++i) {
        if (i < sample_count) {
            const Sample &s = samples[size_t(i)];
            put_text(out, s.name, 22);
            put_be16(out, s.data.size() / 2);
            out.push_back(0);  // finetune
            out.push_back(louder(s.volume));
            put_be16(out, s.loop_len ? s.loop_start / 2 : 0);
            put_be16(out, s.loop_len ? s.loop_len / 2 : 1);
        } else {
            put_text(out, "", 22);
            put_be16(out, 0);
            out.push_back(0);
            out.push_back(0);
            put_be16(out, 0);
            put_be16(out, 1);
        }
    }
    const int positions = int(c.song.size());
    out.push_back(uint8_t(positions));
    out.push_back(127);
    for (int i = 0; i < 128; ++i)
        out.push_back(uint8_t(i < positions ? i : 0));
    put_text(out, "8CHN", 4);
    for (int pos = 0; pos < positions; ++pos)
        for (int r = 0; r < rows; ++r)
            for (int ch = 0; ch < channels; ++ch) {
                const Cell &cell = c.line[size_t(ch)][size_t(pos * rows + r)];
                const uint16_t period = cell.note >= 0 ? periods[size_t(cell.note)] : 0;
                out.push_back(uint8_t((cell.sample & 0xF0) | (period >> 8)));
                out.push_back(uint8_t(period & 0xFF));
                out.push_back(uint8_t((cell.sample & 0x0F) << 4 | (cell.effect & 0x0F)));
                out.push_back(cell.effect == fx_volume ? louder(cell.param) : cell.param);
            }
    for (const Sample &s : samples)
        for (int8_t v : s.data)
            out.push_back(uint8_t(v));
    return out;
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "qorv_assetgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

Style track_style(Episode ep, int stage)
{
    Style st{};
    st.ruvo = ep == Episode::ruvo;
    st.energy_base = stage;
    st.seed = mix_seed(st.ruvo ? 0x52564F00u : 0x45503100u, uint32_t(stage));
    if (!st.ruvo) {
        // Bright and melodic: major keys climbing with the stages, quicker each time.
        constexpr int keys[6] = {7, 0, 2, 5, 7, 9};
        st.bpm = stage == 0 ? 112 : 124 + 6 * stage;
        st.tonic = keys[stage];
        st.scale = major;
    } else {
        // Dark and heavy: minor modes, slower, half-time drums.
        constexpr int keys[6] = {4, 9, 2, 7, 1, 4};
        constexpr std::array<int, 7> scales[6] = {minor, minor, harmonic_minor, minor, phrygian, harmonic_minor};
        st.bpm = stage == 0 ? 92 : 104 + 6 * stage;
        st.tonic = keys[stage];
        st.scale = scales[stage];
    }
    return st;
}

}  // namespace

void gen_music(const GenContext &ctx)
{
    const auto samples = make_samples(ctx.episode);
    for (int stage = 0; stage <= 5; ++stage) {
        Composer c;
        c.st = track_style(ctx.episode, stage);
        c.compose_song();
        const std::string name = stage == 0 ? "intro" : "stage" + std::to_string(stage);
        const std::string title = std::string(ctx.episode == Episode::ruvo ? "QORV ruvo " : "QORV ") + name;
        write_file(ctx.out_dir + "/sounds/" + name + ".mod", module_bytes(title, samples, c));
    }
}
