// The flames' colours and their drawing into a locked 16-bit surface.
#include "fire.h"

std::int32_t fireRamp[256];

namespace {

// Rows j 98 and 99 heat the flame but are never shown.
const int kDrawnRows = 98;
const int kGlowLimit = 36; // hotter cells take a ramp colour
const int kColdLimit = 1;  // this cold or colder leaves the picture alone

// Screen position of cell (i, j): (x + dx * i, y + j).
struct FlamePlacement {
    int x, y, dx;
};

// Each channel burns in one pair of torches; flame 2 mirrors flame 1, and
// the right flames of the front and rear pairs sit one line lower.
const FlamePlacement kFlamePlacements[kFireChannels][2] = {
    {{149, 127, 1}, {479, 128, -1}},
    {{183, 159, 1}, {387, 159, 1}},
    {{202, 178, 1}, {365, 179, 1}},
};

// The rear flames glow at half the green, in steps of two.
std::uint16_t Glow(int channel, int heat, int glowShift) {
    int level = heat >> glowShift;
    return std::uint16_t(channel == 2 ? (level >> 2) << 6 : level << 5);
}

} // namespace

// FillFireRamp - pure green up to 61, then red and blue rise toward a near
// white core.
void FillFireRamp() {
    for (int heat = kGlowLimit + 1; heat < 62; ++heat)
        fireRamp[heat] = 0x0780;
    for (int heat = 62; heat < 124; ++heat) {
        int red = ((heat - 30) >> 3) + 12;
        int blue = (heat - 62) / 3;
        fireRamp[heat] = (red << 11) + 0x07C0 + blue;
    }
    for (int heat = 124; heat < 256; ++heat)
        fireRamp[heat] = 0xFFDF;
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
                std::uint16_t glow = Glow(channel, heat, target.glowShift);
                *a = std::uint16_t(*a + glow);
                *b = std::uint16_t(*b + glow);
            }
        }
    }
}
