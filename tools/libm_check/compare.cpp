// Built for the web (emscripten's C library, the one the pages run on) and run under node: reads the
// calls log.cpp wrote in the native game and computes each again, counting the results that differ
// from the native C library's, as doubles and once rounded to float (as the game stores positions
// and angles). `compare LOG...`
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct Record {
    char fn;
    double a, b, r;
};

struct Count {
    uint64_t calls = 0, differ = 0, differ_float = 0;
};

double again(const Record &rec)
{
    switch (rec.fn) {
    case 's': return std::sin(rec.a);
    case 'c': return std::cos(rec.a);
    case 'a': return std::atan2(rec.a, rec.b);
    case 'S': return std::sin(static_cast<float>(rec.a));
    case 'C': return std::cos(static_cast<float>(rec.a));
    case 'A': return std::atan2(static_cast<float>(rec.a), static_cast<float>(rec.b));
    default: return rec.r;
    }
}

const char *name(char fn)
{
    switch (fn) {
    case 's': return "sin";
    case 'c': return "cos";
    case 'a': return "atan2";
    case 'S': return "sinf";
    case 'C': return "cosf";
    case 'A': return "atan2f";
    default: return "?";
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::map<char, Count> counts;
    for (int i = 1; i < argc; i++) {
        FILE *f = std::fopen(argv[i], "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "compare: cannot read %s\n", argv[i]);
            return 2;
        }
        Record rec;
        while (std::fread(&rec, sizeof rec, 1, f) == 1) {
            const double r = again(rec);
            Count &c = counts[rec.fn];
            c.calls++;
            if (std::memcmp(&r, &rec.r, sizeof r) != 0)
                c.differ++;
            if (static_cast<float>(r) != static_cast<float>(rec.r))
                c.differ_float++;
        }
        std::fclose(f);
    }
    int status = 0;
    for (const auto &[fn, c] : counts) {
        std::printf("%-7s %10llu calls, %8llu differ as doubles (%.1f %%), %llu after rounding to float\n", name(fn),
                    static_cast<unsigned long long>(c.calls), static_cast<unsigned long long>(c.differ),
                    c.calls ? 100.0 * c.differ / c.calls : 0.0, static_cast<unsigned long long>(c.differ_float));
        if (c.differ_float != 0)
            status = 1;
    }
    return status;
}
