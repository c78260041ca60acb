// The game's random numbers: rand() and srand() of our own, drawing the very sequence of the GNU C
// library's, so that every build (another C library, the browser's) plays the same game and the
// recorded sessions play back there too. Declared by <cstdlib> as the C library's; defined here
// instead of it. Only the game's thread draws from it.
#include <array>
#include <cstdint>

namespace {

// The C library's additive feedback generator: x[i] = x[i-3] + x[i-31], the upper 31 bits drawn.
constexpr int degree = 31;
constexpr int separation = 3;

struct Generator {
    std::array<uint32_t, degree> state{};
    int front = separation;
    int rear = 0;
};

constexpr uint32_t next(Generator &g)
{
    const uint32_t value = g.state[g.front] += g.state[g.rear];
    g.front = (g.front + 1) % degree;
    g.rear = (g.rear + 1) % degree;
    return value >> 1;
}

constexpr Generator seeded(unsigned int seed)
{
    Generator g;
    // Seed 0 acts as 1; the state is filled by 16807 * x mod (2^31 - 1), without overflow.
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    g.state[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < degree; i++) {
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        g.state[i] = static_cast<uint32_t>(word);
    }
    for (int i = 0; i < degree * 10; i++)
        next(g);
    return g;
}

// Never seeded by the game: the sequence of srand(1), as the C library starts.
constinit Generator generator = seeded(1);

}  // namespace

extern "C" {

int rand()
{
    return static_cast<int>(next(generator));
}

void srand(unsigned int seed)
{
    generator = seeded(seed);
}

}
