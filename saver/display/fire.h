// The torch fire: three simulated flame channels, each drawn as two of the
// six flames. Everything but DrawFire is plain arithmetic on bytes and 16-bit
// pixels, so the host build runs it under sanitizers and benchmarks too.
#pragma once
#include "flame_colour.h"
#include "flame_layout.h"

#include <cstdint>

// The heat field, interleaved byte by byte: cell (i, j) of channel ch is byte
// i * 300 + j * 3 + ch.
extern std::uint8_t fireField[kFireWidth * kFireHeight * kFireChannels];

// Flame colours by heat, 16-bit pixels in the 5-6-5 layout; entries 0-36 unused.
extern std::int32_t fireRamp[256];

inline std::uint8_t& FireCell(int i, int j, int channel) {
    return fireField[i * kFireHeight * kFireChannels + j * kFireChannels + channel];
}

// The random sequence the fire draws from: 0..32767, state * 214013 + 2531011.
// The program takes the run-time library's rand, seeded by the start-up; the
// host build has its own generator with the same sequence.
int FireRandom();
void SeedFireRandom(unsigned seed);

// Advances one channel by one frame: SeedFire, then SpreadHeat.
void StepFire(signed char channel);
// Throws hot spots, warm embers and faint embers in at the channel's base.
void SeedFire(int channel);
// Lets the heat rise and spread, averaging in place.
void SpreadHeat(int channel);

// A locked 16-bit surface: pixel (x, y) is pixels[y * pitch + x].
struct FireTarget {
    std::uint16_t* pixels;
    std::int32_t pitch; // in pixels
    int glowShift;      // 0 for a 6-bit green field, 1 otherwise
};

void FillFireRamp();
std::uint16_t CountBits(std::uint32_t mask);
int FireGlowShift(std::uint32_t greenMask);
// Writes the channel's two flames: ramp colours where hot, glow added where warm.
void DrawFireChannel(int channel, const FireTarget& target);

// Steps the three channels and draws the six flames into the locked back buffer.
void DrawFire();
