// The torch fire simulation: seeds at each flame's base, then heat rising and
// spreading by an in-place average. Knows nothing of the display.
#include "fire.h"

std::uint8_t fireField[kFireWidth * kFireHeight * kFireChannels];

namespace {

const int kRandomMax = 32767;

// One draw scaled to 0..n; the divisor is the largest draw, so n itself comes
// only from a draw of 32767.
int DrawUpTo(int n) {
    return FireRandom() * n / kRandomMax;
}

// Each seed draws its column first, then its row.
void SeedHotSpots(int channel) {
    for (int seed = 0; seed < HotSpotCount(channel); ++seed) {
        int i = DrawUpTo(HotSpotColumnSpan(channel)) + HotSpotFirstColumn(channel);
        int j = kFuelLine - DrawUpTo(HotSpotRowSpan(channel));
        for (int di = -1; di <= 1; ++di)
            FireCell(i + di, j, channel) = std::uint8_t(kHotSpotHeat);
    }
}

int DrawEmberColumn(int channel) {
    return DrawUpTo(EmberColumnSpan(channel)) + EmberFirstColumn(channel);
}

// Each of the three cells gets its own draw, after the draws of i and j.
void SeedEmbers(int channel, int i, int j, int heat) {
    for (int di = -1; di <= 1; ++di)
        FireCell(i + di, j, channel) = std::uint8_t(DrawUpTo(heat));
}

void SeedWarmEmbers(int channel) {
    for (int seed = 0; seed < EmberCount(channel); ++seed) {
        int i = DrawEmberColumn(channel);
        int j = kFuelLine - kWarmEmberRise - DrawUpTo(WarmEmberRowSpan(channel));
        SeedEmbers(channel, i, j, kWarmEmberHeat);
    }
}

void SeedFaintEmbers(int channel) {
    for (int seed = 0; seed < EmberCount(channel); ++seed) {
        int i = DrawEmberColumn(channel);
        int j = kFuelLine - DrawUpTo(kFaintEmberRowSpan);
        SeedEmbers(channel, i, j, kFaintEmberHeat);
    }
}

} // namespace

// StepFire - one frame of one channel; touches no other channel's bytes.
void StepFire(signed char channel) {
    SeedFire(channel);
    SpreadHeat(channel);
}

// SeedFire - later passes may overwrite earlier seeds: their j ranges overlap
// at the base.
void SeedFire(int channel) {
    SeedHotSpots(channel);
    SeedWarmEmbers(channel);
    SeedFaintEmbers(channel);
}

// SpreadHeat - in place, i upward and j from the base toward the tip: the
// column i - 1 and the cell below already hold this pass's values. The sides
// (i 0, 49), the tip rows (j 0-2) and the fuel line (j 99) are never written.
// The row below is carried in registers: each cell waits on the one below it,
// and a round trip through memory would lengthen that chain.
void SpreadHeat(int channel) {
    const int stride = kFireChannels;
    for (int i = 1; i <= kFireWidth - 2; ++i) {
        const std::uint8_t* left = &FireCell(i - 1, 0, channel);
        std::uint8_t* middle = &FireCell(i, 0, channel);
        const std::uint8_t* right = &FireCell(i + 1, 0, channel);
        unsigned leftBelow = left[(kFireHeight - 1) * stride];
        unsigned below = middle[(kFireHeight - 1) * stride];
        unsigned rightBelow = right[(kFireHeight - 1) * stride];
        for (int j = kFireHeight - 2; j >= 3; --j) {
            unsigned leftHere = left[j * stride], rightHere = right[j * stride];
            unsigned sum = leftHere + middle[j * stride] + rightHere + leftBelow + rightBelow;
            below = (sum + below) / 6;
            middle[j * stride] = std::uint8_t(below);
            leftBelow = leftHere;
            rightBelow = rightHere;
        }
    }
}
