// The program's random sequence is the run-time library's rand, which the
// start-up seeds with the calendar time.
#include "fire.h"

#include <cstdlib>

int FireRandom() {
    return std::rand();
}

void SeedFireRandom(unsigned seed) {
    std::srand(seed);
}
