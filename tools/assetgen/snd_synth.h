// Sound synthesis helpers of the data generator: noise, oscillators, filters and envelopes.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

constexpr double synth_pi = 3.14159265358979323846;

// Our own noise source, so generated sounds never depend on the C library's rand().
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // White noise in [-1, 1).
    double white() { return double(next()) / 2147483648.0 - 1.0; }
    // [0, 1).
    double uniform() { return double(next()) / 4294967296.0; }
};

// Phase in cycles (any real number) to waveform value in [-1, 1].
inline double osc_sine(double ph)
{
    return std::sin(2.0 * synth_pi * ph);
}
inline double osc_triangle(double ph)
{
    const double f = ph - std::floor(ph);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

// Band-limited saw and pulse (polyBLEP): the naive shapes with their jumps smoothed over one sample, which
// keeps bright tones from folding back as inharmonic whistles. dt is the frequency over the sample rate.
inline double poly_blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
inline double osc_saw_bl(double ph, double dt)
{
    const double t = ph - std::floor(ph);
    return 2.0 * t - 1.0 - poly_blep(t, dt);
}
inline double osc_pulse_bl(double ph, double dt, double duty = 0.5)
{
    const double t = ph - std::floor(ph);
    const double t2 = t + 1.0 - duty;
    return (t < duty ? 1.0 : -1.0) + poly_blep(t, dt) - poly_blep(t2 - std::floor(t2), dt);
}

// One-pole low-pass; cutoff in Hz at sample rate sr.
struct LowPass {
    double y = 0.0;
    double step(double x, double cutoff, double sr)
    {
        const double a = 1.0 - std::exp(-2.0 * synth_pi * cutoff / sr);
        y += a * (x - y);
        return y;
    }
};

// Chamberlin state-variable filter: low, band and high outputs of one step; q >= 0.5 is gentle, higher rings.
struct StateVariable {
    double low = 0.0, band = 0.0, high = 0.0;
    void step(double x, double cutoff, double q, double sr)
    {
        const double f = 2.0 * std::sin(synth_pi * std::fmin(cutoff, sr / 6.0) / sr);
        low += f * band;
        high = x - low - band / q;
        band += f * high;
    }
};

// Exponential decay from 1: value after t seconds with time constant tau.
inline double env_exp(double t, double tau)
{
    return t < 0.0 ? 0.0 : std::exp(-t / tau);
}
// Linear attack over `attack` seconds, then exponential decay.
inline double env_ad(double t, double attack, double tau)
{
    if (t < 0.0)
        return 0.0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}
// Exponential glide from f0 to f1 over `dur` seconds, f1 after it.
inline double glide(double t, double f0, double f1, double dur)
{
    if (t >= dur)
        return f1;
    return f0 * std::pow(f1 / f0, t / dur);
}

// Soft saturation keeping small signals linear.
inline double saturate(double x)
{
    return std::tanh(x);
}

// Scales the buffer so its peak is `peak` and ramps the first and last samples to silence.
inline void finish(std::vector<double> &buf, double peak, int ramp_in, int ramp_out)
{
    double m = 0.0;
    for (double v : buf)
        m = std::fmax(m, std::fabs(v));
    if (m > 0.0)
        for (double &v : buf)
            v *= peak / m;
    const int n = int(buf.size());
    for (int i = 0; i < ramp_in && i < n; ++i)
        buf[i] *= double(i) / ramp_in;
    for (int i = 0; i < ramp_out && i < n; ++i)
        buf[n - 1 - i] *= double(i) / ramp_out;
}
