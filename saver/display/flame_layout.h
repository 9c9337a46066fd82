// Where the six torch flames burn on the 640x480 screen and what their cells
// put there. The saver draws its flames by these numbers, the corridor
// generator puts the bowls under them and keeps the stone behind them dark
// enough for their glow, and the build writes them out for the tests that
// look at the running saver, so none of them can drift apart.
#pragma once
#include <algorithm>
#include <cstdint>

// Heat field of 50 x 100 cells x 3 channels; j grows toward the flame's base.
constexpr int kFireWidth = 50, kFireHeight = 100, kFireChannels = 3;
// Rows j 98 and 99 heat the flame but are never shown.
constexpr int kDrawnRows = 98;
constexpr int kGlowLimit = 36; // hotter cells take a ramp colour
constexpr int kColdLimit = 1;  // this cold or colder leaves the picture alone

// Hot spots of a channel: centres in the columns from the first to first +
// span, rows from the fuel line (j 99) up by the row span; each heats its
// centre and both neighbours. The farther the pair, the narrower the seeds.
constexpr int HotSpotFirstColumn(int channel) {
    return 4 * channel + 22;
}
constexpr int HotSpotColumnSpan(int channel) {
    return 12 - 5 * channel;
}
constexpr int HotSpotRowSpan(int channel) {
    return 16 / (channel + 1);
}

// Screen position of cell (i, j): (x + dx * i, y + j).
struct FlamePlacement {
    int x, y, dx;
};

// Each channel burns in one pair of torches; flame 2 mirrors flame 1, and
// the right flames of the front and rear pairs sit one line lower.
constexpr FlamePlacement kFlamePlacements[kFireChannels][2] = {
    {{149, 127, 1}, {479, 128, -1}},
    {{183, 159, 1}, {387, 159, 1}},
    {{202, 178, 1}, {365, 179, 1}},
};

// The six flames in the order of their channels, left before right; the
// corridor's bowls follow the same order.
constexpr int kFlames = kFireChannels * 2;
constexpr const char* kFlameNames[kFlames] = {"front left",   "front right", "middle left",
                                              "middle right", "rear left",   "rear right"};

constexpr int FlameChannel(int flame) {
    return flame / 2;
}

// A screen rectangle, edges included.
struct ScreenRect {
    int left, top, right, bottom;
};

// Where the cells from (firstI, firstJ) to (lastI, lastJ) of a flame land.
constexpr ScreenRect FlameCells(int flame, int firstI, int firstJ, int lastI, int lastJ) {
    const FlamePlacement& place = kFlamePlacements[FlameChannel(flame)][flame % 2];
    const int a = place.x + place.dx * firstI, b = place.x + place.dx * lastI;
    return {std::min(a, b), place.y + firstJ, std::max(a, b), place.y + lastJ};
}

constexpr ScreenRect FlameRectangle(int flame) {
    return FlameCells(flame, 0, 0, kFireWidth - 1, kDrawnRows - 1);
}

// The drawn part of the band that the channel's hot spots heat; the line
// below it is the rim of the flame's bowl.
constexpr ScreenRect HotSpotBand(int flame) {
    const int channel = FlameChannel(flame);
    const int first = HotSpotFirstColumn(channel) - 1;
    const int last = HotSpotFirstColumn(channel) + HotSpotColumnSpan(channel) + 1;
    return FlameCells(flame, first, kFireHeight - 1 - HotSpotRowSpan(channel), last,
                      kDrawnRows - 1);
}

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
