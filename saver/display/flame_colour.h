// What a flame's cells put on the screen: hot cells a colour from the ramp,
// warm cells a green glow added onto the picture beneath, cold cells nothing.
// The saver draws by these, and the corridor generator keeps the stone behind
// the flames dark enough for their glow.
#pragma once
#include "flame_layout.h"

#include <cstdint>

constexpr int kGlowLimit = 36; // hotter cells take a ramp colour
constexpr int kColdLimit = 1;  // this cold or colder leaves the picture alone

// A hot cell's colour, 5-6-5: pure green up to 61, then red and blue rise
// toward a near white core.
constexpr std::uint16_t FlameColour(int heat) {
    if (heat < 62)
        return 0x0780;
    if (heat < 124)
        return std::uint16_t(((((heat - 30) >> 3) + 12) << 11) + 0x07C0 + (heat - 62) / 3);
    return 0xFFDF;
}

// What a warm cell adds to its pixel as a plain 16-bit addition: its heat in
// green, the rear flames half of it in steps of two; a 5-bit green field
// (glow shift 1) halves it again.
constexpr std::uint16_t FlameGlow(int channel, int heat, int glowShift) {
    const int level = heat >> glowShift;
    return std::uint16_t(channel == 2 ? (level >> 2) << 6 : level << 5);
}

// The most green a flame's glow adds to a pixel on a 5-6-5 display.
constexpr int FlameGlowGreen(int flame) {
    return FlameGlow(FlameChannel(flame), kGlowLimit, 0) >> 5;
}
