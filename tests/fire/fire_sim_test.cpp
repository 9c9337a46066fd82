// The flame simulation: the averaging order, where the seeds land, how many
// draws a step takes, and what no step may ever change.
#include "fire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const int kSpreadI = 25, kSpreadJ = 60;

void ClearField() {
    std::memset(fireField, 0, sizeof fireField);
}

std::vector<std::uint8_t> FieldCopy() {
    return std::vector<std::uint8_t>(fireField, fireField + sizeof fireField);
}

// Bytes of the other two channels, which a step of this one must not change.
std::vector<std::uint8_t> OtherChannels(int channel) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kFireWidth; ++i)
        for (int j = 0; j < kFireHeight; ++j)
            for (int other = 0; other < kFireChannels; ++other)
                if (other != channel)
                    bytes.push_back(FireCell(i, j, other));
    return bytes;
}

class SpreadHeatTest : public ::testing::TestWithParam<int> {};

// Read from a copy of the field instead of in place, the same pass leaves a
// different pattern: these values hold only for the in-place order.
TEST_P(SpreadHeatTest, OneHotCellSpreadsInPlaceOrder) {
    int channel = GetParam();
    ClearField();
    FireCell(kSpreadI, kSpreadJ, channel) = 255;
    std::vector<std::uint8_t> others = OtherChannels(channel);

    SpreadHeat(channel);

    int nonZero = 0;
    for (int i = 0; i < kFireWidth; ++i) {
        for (int j = 0; j < kFireHeight; ++j) {
            if (FireCell(i, j, channel) == 0)
                continue;
            ++nonZero;
            EXPECT_TRUE(i >= 24 && i <= 28 && j >= 56 && j <= 60) << "cell " << i << ", " << j;
        }
    }
    EXPECT_EQ(nonZero, 20);
    EXPECT_EQ(FireCell(24, 60, channel), 42);
    EXPECT_EQ(FireCell(24, 59, channel), 49);
    EXPECT_EQ(FireCell(25, 60, channel), 49);
    EXPECT_EQ(FireCell(25, 59, channel), 23);
    EXPECT_EQ(FireCell(26, 59, channel), 13);
    EXPECT_EQ(OtherChannels(channel), others);
}

INSTANTIATE_TEST_SUITE_P(EveryChannel, SpreadHeatTest, ::testing::Values(0, 1, 2));

// The averaging written out cell by cell, reading the field as it stands.
void SpreadByTheFormula(int channel) {
    for (int i = 1; i <= 48; ++i) {
        for (int j = 98; j >= 3; --j) {
            int sum = FireCell(i - 1, j, channel) + FireCell(i, j, channel) +
                      FireCell(i + 1, j, channel) + FireCell(i - 1, j + 1, channel) +
                      FireCell(i, j + 1, channel) + FireCell(i + 1, j + 1, channel);
            FireCell(i, j, channel) = std::uint8_t(sum / 6);
        }
    }
}

TEST(SpreadHeat, MatchesTheFormulaOnArbitraryFields) {
    for (unsigned seed : {3u, 99u, 2024u}) {
        SeedFireRandom(seed);
        for (std::uint8_t& cell : fireField)
            cell = std::uint8_t(FireRandom() & 0xFF);
        for (int channel = 0; channel < kFireChannels; ++channel) {
            std::vector<std::uint8_t> start = FieldCopy();
            SpreadByTheFormula(channel);
            std::vector<std::uint8_t> expected = FieldCopy();
            std::copy(start.begin(), start.end(), fireField);

            SpreadHeat(channel);

            ASSERT_EQ(FieldCopy(), expected) << "seed " << seed << " channel " << channel;
        }
    }
}

TEST(SpreadHeat, LeavesFuelLineSidesAndTipAlone) {
    ClearField();
    for (int i = 0; i < kFireWidth; ++i)
        for (int j = 0; j < kFireHeight; ++j)
            FireCell(i, j, 1) = std::uint8_t(255 - (i * 7 + j * 13) % 200);
    std::vector<std::uint8_t> before = FieldCopy();

    SpreadHeat(1);

    for (int i = 0; i < kFireWidth; ++i) {
        for (int j = 0; j < kFireHeight; ++j) {
            bool fixed = i == 0 || i == kFireWidth - 1 || j <= 2 || j == kFireHeight - 1;
            if (fixed) {
                EXPECT_EQ(FireCell(i, j, 1), before[i * 300 + j * 3 + 1]) << i << ", " << j;
            }
        }
    }
}

// Where a channel's seeds may land, by the seed formulas' extreme draws.
struct SeedBounds {
    int hotILow, hotIHigh, hotJLow; // hot cells, centre +-1, down to the fuel line
    int emberILow, emberIHigh;      // ember cells, centre +-1
    int warmJLow;                   // warm embers from here, faint ones to 99
};

const SeedBounds kSeedBounds[kFireChannels] = {
    {21, 35, 83, 19, 36, 69},
    {25, 34, 91, 23, 35, 77},
    {29, 33, 94, 27, 34, 79},
};

// From an empty field only the seeds are non-zero: hot spots are the 255
// cells, embers never exceed 50.
TEST(SeedFire, EverySeedLandsInItsChannelsBand) {
    for (unsigned seed = 0; seed < 3000; ++seed) {
        for (int channel = 0; channel < kFireChannels; ++channel) {
            ClearField();
            SeedFireRandom(seed * 7919u + 13u);
            SeedFire(channel);
            const SeedBounds& b = kSeedBounds[channel];
            for (int i = 0; i < kFireWidth; ++i) {
                for (int j = 0; j < kFireHeight; ++j) {
                    int heat = FireCell(i, j, channel);
                    if (heat == 255) {
                        ASSERT_TRUE(i >= b.hotILow && i <= b.hotIHigh && j >= b.hotJLow)
                            << "hot " << i << ", " << j << " channel " << channel;
                    } else if (heat != 0) {
                        ASSERT_LE(heat, 50);
                        ASSERT_TRUE(i >= b.emberILow && i <= b.emberIHigh && j >= b.warmJLow)
                            << "ember " << i << ", " << j << " channel " << channel;
                    }
                    if (heat != 0) {
                        ASSERT_TRUE(i >= 19 && i <= 36 && j >= 69 && j <= 99);
                    }
                }
            }
        }
    }
}

struct SeededCell {
    int channel, i, j, heat;
};

// Seed 1 draws 41, 18467, ...; each row below is worked out by hand from
// the draws named beside it.
const SeededCell kSeedOneCells[] = {
    // Draws 0 and 1: first hot spot at i = 41 * 12 / 32767 + 22 = 22,
    // j = 100 - (18467 * 16 / 32767 + 1) = 90.
    {0, 23, 90, 255},
    // Faint ember 2 (draws 79-83) falls on i 21, j 90 and overwrites two of
    // the hot cells with 14 and 12.
    {0, 22, 90, 12},
    // Draws 39-43 (warm ember 3) are 9894, 28703, 23811, 31322, 30333:
    // i = 24, j = 71, heats 36, 47, 46.
    {0, 23, 71, 36},
    {0, 24, 71, 47},
    {0, 25, 71, 46},
    // Draws 109-113 (faint ember 8, the last draws of the step) are 22386,
    // 5021, 28745, 26924, 19072: i = 30, j = 97, heats 17, 16, 11.
    {0, 29, 97, 17},
    {0, 30, 97, 16},
    {0, 31, 97, 11},
    // Channel 1 from the same seed: i = 41 * 7 / 32767 + 26 = 26,
    // j = 100 - (18467 * 8 / 32767 + 1) = 95.
    {1, 25, 95, 255},
    {1, 27, 95, 255},
    // Draws 18-22 (first warm ember) are 4827, 5436, 32391, 14604, 3902:
    // i = 25, j = 83, heats 49, 22, 5.
    {1, 24, 83, 49},
    {1, 25, 83, 22},
    {1, 26, 83, 5},
    // Draws 73-77 (last faint ember) are 6729, 24370, 15350, 15006, 31101:
    // i = 26, j = 88, heats 9, 9, 18.
    {1, 27, 88, 18},
    // Channel 2: i = 41 * 2 / 32767 + 30 = 30, j = 100 - (18467 * 5 / 32767 + 1) = 97.
    {2, 29, 97, 255},
    // Draws 12-16 (first warm ember) are 23281, 16827, 9961, 491, 2995:
    // i = 31, j = 82, heats 15, 0, 4.
    {2, 30, 82, 15},
    {2, 32, 82, 4},
    // Draws 37-41 (last faint ember) are 26299, 17035, 9894, 28703, 23811:
    // i = 32, j = 91, heats 6, 17, 14.
    {2, 31, 91, 6},
    {2, 32, 91, 17},
    {2, 33, 91, 14},
};

TEST(SeedFire, SeedOneGivesTheHandComputedCells) {
    for (const SeededCell& cell : kSeedOneCells) {
        ClearField();
        SeedFireRandom(1);
        SeedFire(cell.channel);
        EXPECT_EQ(FireCell(cell.i, cell.j, cell.channel), cell.heat)
            << "channel " << cell.channel << " cell " << cell.i << ", " << cell.j;
    }
}

// Seed 30091's first draw is 32767, the only draw that reaches the top of a
// range: the first hot spot sits at the highest centre of its channel.
TEST(SeedFire, TopDrawPutsHotSpotAtHighestCentre) {
    SeedFireRandom(30091);
    ASSERT_EQ(FireRandom(), 32767);
    const SeededCell kTopCells[] = {{0, 35, 91, 255}, {1, 34, 95, 255}, {2, 33, 97, 255}};
    for (const SeededCell& cell : kTopCells) {
        ClearField();
        SeedFireRandom(30091);
        SeedFire(cell.channel);
        EXPECT_EQ(FireCell(cell.i, cell.j, cell.channel), cell.heat) << "channel " << cell.channel;
    }
}

// 12 hot spots of two draws and 9 + 9 embers of five for channel 0, 9, 6, 6
// for channel 1, 6, 3, 3 for channel 2; the averaging draws nothing.
TEST(StepFire, DrawsTheDocumentedNumberOfValues) {
    const int kDraws[kFireChannels] = {114, 78, 42};
    for (int channel = 0; channel < kFireChannels; ++channel) {
        std::vector<int> sequence;
        SeedFireRandom(1);
        for (int n = 0; n <= kDraws[channel]; ++n)
            sequence.push_back(FireRandom());

        ClearField();
        SeedFireRandom(1);
        StepFire(static_cast<signed char>(channel));
        EXPECT_EQ(FireRandom(), sequence[kDraws[channel]]) << "channel " << channel;
    }
}

TEST(FireRandom, FollowsTheLinearCongruence) {
    // The run-time library's documented start for seed 1.
    SeedFireRandom(1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
        EXPECT_EQ(FireRandom(), expected);

    for (unsigned seed : {0u, 12345u, 1700000000u, 0xFFFFFFFFu}) {
        SeedFireRandom(seed);
        std::uint32_t state = seed;
        for (int n = 0; n < 1000; ++n) {
            state = state * 214013u + 2531011u;
            ASSERT_EQ(FireRandom(), int((state >> 16) & 0x7FFF)) << "seed " << seed;
        }
    }
}

// Whole frames, seeded as the program is, checked after every step against
// what no step may change.
TEST(StepFire, InvariantsHoldOverManyFrames) {
    for (unsigned seed : {1u, 1700000000u, 424242u}) {
        ClearField();
        SeedFireRandom(seed);
        for (int frame = 0; frame < 300; ++frame) {
            for (int channel = 0; channel < kFireChannels; ++channel) {
                std::vector<std::uint8_t> others = OtherChannels(channel);
                std::vector<std::uint8_t> before = FieldCopy();

                StepFire(static_cast<signed char>(channel));

                ASSERT_EQ(OtherChannels(channel), others) << "frame " << frame;
                for (int i = 0; i < kFireWidth; ++i) {
                    for (int j = 0; j <= 2; ++j)
                        ASSERT_EQ(FireCell(i, j, channel), 0) << i << ", " << j;
                }
                for (int j = 0; j < kFireHeight; ++j) {
                    ASSERT_EQ(FireCell(0, j, channel), 0) << "j " << j;
                    ASSERT_EQ(FireCell(kFireWidth - 1, j, channel), 0) << "j " << j;
                }
                // The fuel line changes only where a seed falls: a hot spot
                // or a faint ember; warm embers stay above it.
                for (int i = 0; i < kFireWidth; ++i) {
                    int now = FireCell(i, 99, channel);
                    if (now == before[i * 300 + 99 * 3 + channel])
                        continue;
                    ASSERT_TRUE(i >= kSeedBounds[channel].emberILow &&
                                i <= kSeedBounds[channel].emberIHigh)
                        << "fuel cell " << i;
                    ASSERT_TRUE(now == 255 || now <= 20) << "fuel cell " << i << " = " << now;
                }
            }
        }
        // The flames burn: heat has risen to glow above the highest seed.
        for (int channel = 0; channel < kFireChannels; ++channel) {
            int hottestAbove = 0;
            for (int i = 0; i < kFireWidth; ++i)
                for (int j = 3; j < 69; ++j)
                    hottestAbove = std::max<int>(hottestAbove, FireCell(i, j, channel));
            EXPECT_GT(hottestAbove, 1) << "channel " << channel;
        }
    }
}

} // namespace
