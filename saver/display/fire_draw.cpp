// The flames' colours and their drawing into a locked 16-bit surface.
#include "fire.h"

std::int32_t fireRamp[256];

void FillFireRamp() {
    for (int heat = kGlowLimit + 1; heat < 256; ++heat)
        fireRamp[heat] = FlameColour(heat);
}

std::uint16_t CountBits(std::uint32_t mask) {
    std::uint16_t count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

int FireGlowShift(std::uint32_t greenMask) {
    return CountBits(greenMask) == 6 ? 0 : 1;
}

// DrawFireChannel - the glow is a plain 16-bit addition: a green field that
// overflows carries into red, and the sum wraps at 65536. The channel's two
// flames never overlap, so no pixel is visited twice.
void DrawFireChannel(int channel, const FireTarget& target) {
    const FlamePlacement& left = kFlamePlacements[channel][0];
    const FlamePlacement& right = kFlamePlacements[channel][1];
    for (int i = 0; i < kFireWidth; ++i) {
        std::uint16_t* a = target.pixels + left.y * target.pitch + left.x + left.dx * i;
        std::uint16_t* b = target.pixels + right.y * target.pitch + right.x + right.dx * i;
        for (int j = 0; j < kDrawnRows; ++j, a += target.pitch, b += target.pitch) {
            int heat = FireCell(i, j, channel);
            if (heat > kGlowLimit) {
                *a = *b = std::uint16_t(fireRamp[heat]);
            } else if (heat > kColdLimit) {
                std::uint16_t glow = FlameGlow(channel, heat, target.glowShift);
                *a = std::uint16_t(*a + glow);
                *b = std::uint16_t(*b + glow);
            }
        }
    }
}
