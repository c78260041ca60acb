// Preloaded into the native game (LD_PRELOAD): writes every sin, cos and atan2 it computes, in double
// or float, with the arguments and the C library's result, to the file $QORV_LIBM_LOG, for compare.cpp
// to recompute with the web build's C library.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Record {
    char fn;
    double a, b, r;
};

std::mutex lock;
FILE *out = nullptr;

void note(char fn, double a, double b, double r)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (out == nullptr) {
        const char *path = std::getenv("QORV_LIBM_LOG");
        out = std::fopen(path != nullptr ? path : "/dev/null", "ab");
    }
    const Record rec{fn, a, b, r};
    std::fwrite(&rec, sizeof rec, 1, out);
}

template <typename F>
F *real(const char *name)
{
    return reinterpret_cast<F *>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

double sin(double x)
{
    static auto *f = real<double(double)>("sin");
    const double r = f(x);
    note('s', x, 0, r);
    return r;
}

double cos(double x)
{
    static auto *f = real<double(double)>("cos");
    const double r = f(x);
    note('c', x, 0, r);
    return r;
}

void sincos(double x, double *s, double *c)
{
    static auto *f = real<void(double, double *, double *)>("sincos");
    f(x, s, c);
    note('s', x, 0, *s);
    note('c', x, 0, *c);
}

double atan2(double y, double x)
{
    static auto *f = real<double(double, double)>("atan2");
    const double r = f(y, x);
    note('a', y, x, r);
    return r;
}

float sinf(float x)
{
    static auto *f = real<float(float)>("sinf");
    const float r = f(x);
    note('S', x, 0, r);
    return r;
}

float cosf(float x)
{
    static auto *f = real<float(float)>("cosf");
    const float r = f(x);
    note('C', x, 0, r);
    return r;
}

float atan2f(float y, float x)
{
    static auto *f = real<float(float, float)>("atan2f");
    const float r = f(y, x);
    note('A', y, x, r);
    return r;
}
}
