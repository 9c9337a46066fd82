// The corridor picture: bowls under the flames where the saver draws them,
// stone dark enough behind the flames for their glow, a palette the 5-6-5
// display keeps; and generators that make the same files as the build
// carries (the preview's own checks: preview_test.cpp).
#include "bmp.h"
#include "corridor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class CorridorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        rendered = new CorridorPicture(RenderCorridor());
        built = new RgbImage;
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/corridor.bmp", &file));
        ASSERT_TRUE(DecodeBmp(file, built));
    }
    static void TearDownTestSuite() {
        delete rendered;
        delete built;
    }
    static CorridorPicture* rendered;
    static RgbImage* built;
};

CorridorPicture* CorridorTest::rendered = nullptr;
RgbImage* CorridorTest::built = nullptr;

// Columns of `row` covered by the rim of bowl `bowl`, as first and last.
std::pair<int, int> RimSpan(const CorridorPicture& picture, int bowl, int row) {
    int first = -1, last = -1;
    for (int x = 0; x < kCorridorWidth; ++x) {
        const PixelTag& tag = picture.tag(x, row);
        if (tag.surface == Surface::BowlRim && tag.bowl == bowl) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST_F(CorridorTest, EachHotSpotBandRestsOnTheRimOfItsBowl) {
    for (int k = 0; k < kFlames; ++k) {
        const ScreenRect band = HotSpotBand(k);
        const char* name = kFlameNames[k];
        const int below = band.bottom + 1;
        for (int x = band.left; x <= band.right; ++x) {
            const PixelTag& tag = rendered->tag(x, below);
            EXPECT_EQ(tag.surface, Surface::BowlRim) << name << " at " << x << "," << below;
            EXPECT_EQ(tag.bowl, k) << name << " at " << x << "," << below;
        }
        // Nothing of the bowl shows inside the band: the flame stands on it.
        for (int x = band.left; x <= band.right; ++x)
            EXPECT_NE(rendered->tag(x, band.bottom - 2).bowl, k)
                << name << " at " << x << "," << band.bottom - 2;
        // A line lower, below the arc's crown, the rim reaches past the flame's
        // base on both sides.
        const auto [first, last] = RimSpan(*rendered, k, below + 1);
        EXPECT_LT(first, band.left - 2) << name;
        EXPECT_GT(last, band.right + 2) << name;
    }
}

TEST_F(CorridorTest, BowlsShrinkFromFrontToRear) {
    int widths[kFlames];
    for (int k = 0; k < kFlames; ++k) {
        const auto [first, last] = RimSpan(*rendered, k, HotSpotBand(k).bottom + 2);
        widths[k] = last - first + 1;
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(widths[side], widths[2 + side]) << "side " << side;
        EXPECT_GT(widths[2 + side], widths[4 + side]) << "side " << side;
    }
}

TEST_F(CorridorTest, BowlsStandAtEqualStepsDownTheCorridor) {
    const auto& bowls = CorridorBowls();
    for (int side = 0; side < 2; ++side) {
        const double front = bowls[size_t(side)].z, middle = bowls[size_t(2 + side)].z,
                     rear = bowls[size_t(4 + side)].z;
        EXPECT_GT(middle - front, 0) << "side " << side;
        EXPECT_NEAR(rear - middle, middle - front, 0.05 * (middle - front)) << "side " << side;
        EXPECT_NEAR(bowls[size_t(side)].y, bowls[size_t(4 + side)].y, 0.02) << "side " << side;
    }
}

// The glow is a plain 16-bit addition to the green field: a picture pixel
// greener than 63 minus the glow would carry into red under the flame.
TEST_F(CorridorTest, StoneBehindEachFlameLeavesRoomForItsGlow) {
    for (int k = 0; k < kFlames; ++k) {
        const ScreenRect flame = FlameRectangle(k);
        for (int y = flame.top; y <= flame.bottom; ++y)
            for (int x = flame.left; x <= flame.right; ++x) {
                const int green = To565(built->at(x, y)) >> 5 & 63;
                ASSERT_LE(green + FlameGlowGreen(k), 63)
                    << kFlameNames[k] << " at " << x << "," << y;
            }
    }
}

// Colours whose 8-bit values repeat the 5-6-5 fields' top bits: truncating and
// rounding converters alike show them unchanged, so two palette entries never
// merge on the screen and the dither between them survives.
TEST_F(CorridorTest, DisplayShowsEveryColourOfThePictureAsItIs) {
    std::vector<bool> checked(65536, false);
    for (const Rgb& colour : built->pixels) {
        const uint16_t pixel = To565(colour);
        if (checked[pixel])
            continue;
        checked[pixel] = true;
        EXPECT_EQ(From565(pixel), colour) << "565 value " << pixel;
    }
}

// Banding shows as neighbourhoods whose average the display gets wrong; the
// dither keeps every 8x8 average of the displayed picture on the rendering's.
TEST_F(CorridorTest, DitherKeepsLocalAveragesOnTheDisplay) {
    double worst = 0;
    int worstX = 0, worstY = 0;
    for (int by = 0; by < kCorridorHeight; by += 8)
        for (int bx = 0; bx < kCorridorWidth; bx += 8) {
            double shown[3] = {}, wanted[3] = {};
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const Rgb c = From565(To565(built->at(x, y)));
                    const float* p = rendered->image.at(x, y);
                    shown[0] += c.r, shown[1] += c.g, shown[2] += c.b;
                    for (int i = 0; i < 3; ++i)
                        wanted[i] += std::clamp(p[i], 0.0f, 255.0f);
                }
            for (int i = 0; i < 3; ++i) {
                const double error = std::fabs(shown[i] - wanted[i]) / 64;
                if (error > worst) {
                    worst = error;
                    worstX = bx;
                    worstY = by;
                }
            }
        }
    EXPECT_LT(worst, 3.0) << "8x8 block at " << worstX << "," << worstY;
}

// Each run makes the same bytes: this run's files equal the build's, made by
// an earlier run; the preview is made from this run's corridor and emblem.
TEST(CorridorGenerator, MakesTheFilesTheBuildCarries) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("corridor_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(out);
    for (const char* generator : {GEN_CORRIDOR, GEN_EMBLEM, GEN_PREVIEW}) {
        const std::string command = std::string(generator) + " " + out.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const char* name : {"corridor.bmp", "preview.bmp"}) {
        std::vector<uint8_t> made, carried;
        ASSERT_TRUE(ReadFileBytes((out / name).string(), &made)) << name;
        ASSERT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/" + name, &carried)) << name;
        EXPECT_TRUE(made == carried) << name << " differs from the build's";
    }
    std::filesystem::remove_all(out);
}

} // namespace
