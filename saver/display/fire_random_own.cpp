// The host build's random sequence: the same linear congruence as the
// program's run-time library, so seeded runs match the program draw for draw.
#include "fire.h"

namespace {

// rand without srand behaves as if seeded with 1.
std::uint32_t randomState = 1;

} // namespace

int FireRandom() {
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7FFF);
}

void SeedFireRandom(unsigned seed) {
    randomState = seed;
}
