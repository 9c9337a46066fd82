// The run-time library's rand, which the program's fire draws from, against
// the congruence the fire relies on: state * 214013 + 2531011, bits 16-30.
#include "fire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

const unsigned kSeeds[] = {0u, 1u, 12345u, 1700000000u, 0x7FFFFFFFu, 0xFFFFFFFFu};

int NextOfCongruence(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}

TEST(RuntimeRand, FollowsTheCongruenceForEverySeed) {
    for (unsigned seed : kSeeds) {
        std::srand(seed);
        std::uint32_t state = seed;
        for (int n = 0; n < 100000; ++n)
            ASSERT_EQ(std::rand(), NextOfCongruence(state)) << "seed " << seed << " draw " << n;
    }
}

TEST(RuntimeRand, SpansZeroTo32767) {
    EXPECT_EQ(RAND_MAX, 32767);
    std::srand(30091);
    EXPECT_EQ(std::rand(), 32767);
}

// The program's fire draws straight from rand: the seed the start-up gives
// SeedFireRandom is the seed the fire's sequence continues from.
TEST(FireRandom, IsTheRuntimeRandSequence) {
    for (unsigned seed : kSeeds) {
        SeedFireRandom(seed);
        std::uint32_t state = seed;
        for (int n = 0; n < 1000; ++n)
            ASSERT_EQ(FireRandom(), NextOfCongruence(state)) << "seed " << seed;
    }
}

} // namespace
