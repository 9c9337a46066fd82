// Where the six torch flames burn on the 640x480 screen and where each
// channel's seeds fall. The saver draws its flames by these numbers, the
// corridor generator puts the bowls under them, and the build writes them out
// for the tests that look at the running saver, so none of them can drift
// apart. What the cells put there is in flame_colour.h.
#pragma once
#include <algorithm>

// Heat field of 50 x 100 cells x 3 channels; j grows toward the flame's base.
constexpr int kFireWidth = 50, kFireHeight = 100, kFireChannels = 3;
// Rows j 98 and 99 heat the flame but are never shown.
constexpr int kDrawnRows = 98;

// The fuel line: only the seeds write it.
constexpr int kFuelLine = kFireHeight - 1;

// Seeds of a channel, thrown in at the flame's base every step: hot spots,
// then warm and faint embers. Each heats its centre and both neighbours in
// the row; centres lie in the columns from the first to first + span. The
// farther the pair, the fewer and the narrower the seeds.
constexpr int kHotSpotHeat = 255, kWarmEmberHeat = 50, kFaintEmberHeat = 20;

constexpr int HotSpotCount(int channel) {
    return 12 - 3 * channel;
}
constexpr int HotSpotFirstColumn(int channel) {
    return 4 * channel + 22;
}
constexpr int HotSpotColumnSpan(int channel) {
    return 12 - 5 * channel;
}
// Hot spots lie from the fuel line up by this many rows.
constexpr int HotSpotRowSpan(int channel) {
    return 16 / (channel + 1);
}

// As many warm embers as faint ones, in the same columns.
constexpr int EmberCount(int channel) {
    return 9 - 3 * channel;
}
constexpr int EmberFirstColumn(int channel) {
    return 4 * channel + 20;
}
constexpr int EmberColumnSpan(int channel) {
    return 15 - 5 * channel;
}
// Warm embers lie from kWarmEmberRise rows above the fuel line up by the row
// span; faint embers from the fuel line up by theirs.
constexpr int kWarmEmberRise = 15;
constexpr int WarmEmberRowSpan(int channel) {
    return 15 / (channel + 1);
}
constexpr int kFaintEmberRowSpan = 16;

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
    return FlameCells(flame, first, kFuelLine - HotSpotRowSpan(channel), last, kDrawnRows - 1);
}
