// The preview picture: the running saver made small, with the corridor, the
// flames on their bowls and the emblem in the middle; and its generator,
// which makes none without the emblem's files.
#include "bmp.h"
#include "corridor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The build's corridor picture, which the preview shows reduced.
class PreviewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        built = new RgbImage;
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/corridor.bmp", &file));
        ASSERT_TRUE(DecodeBmp(file, built));
    }
    static void TearDownTestSuite() { delete built; }
    static RgbImage* built;
};

RgbImage* PreviewTest::built = nullptr;

// Light grey to white, as the emblem's faces are lit; the corridor's stone,
// lit by torches, is darker and tinted, and the flames are green.
bool IsPale(double r, double g, double b) {
    return std::min({r, g, b}) >= 150 && std::max({r, g, b}) - std::min({r, g, b}) <= 30;
}

// The build's preview picture: 8 bits per pixel, 160x120.
void LoadPreview(RgbImage* preview) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/preview.bmp", &file));
    ASSERT_GT(file.size(), 30u);
    EXPECT_EQ(file[28], 8) << "bits per pixel";
    ASSERT_TRUE(DecodeBmp(file, preview));
    ASSERT_EQ(preview->width, 160);
    ASSERT_EQ(preview->height, 120);
}

// The preview is the running saver made small: an 8-bit 160x120 picture with
// the flames bright green above their bowls, and the corridor elsewhere. The
// front flames burn beside the emblem; of the others, those it does not hide.
TEST_F(PreviewTest, ShowsTheCorridorWithFlamesOnItsBowls) {
    RgbImage preview;
    ASSERT_NO_FATAL_FAILURE(LoadPreview(&preview));
    for (int k = 0; k < kFlames; ++k) {
        const ScreenRect band = HotSpotBand(k);
        bool green = false, hidden = false;
        for (int y = FlameRectangle(k).top / 4; y <= band.bottom / 4; ++y)
            for (int x = band.left / 4; x <= band.right / 4; ++x) {
                const Rgb& c = preview.at(x, y);
                green = green || (c.g >= 140 && c.g > c.r + 40 && c.g > c.b + 40);
                hidden = hidden || IsPale(c.r, c.g, c.b);
            }
        const bool front = FlameChannel(k) == 0;
        EXPECT_TRUE(green || (hidden && !front)) << kFlameNames[k];
    }
    // The floor, where nothing burns, is the corridor's own, averaged.
    double shown = 0, corridor = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 40; x < 120; ++x) {
            const Rgb& p = preview.at(x, y);
            shown += p.r + p.g + p.b;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    const Rgb& q = built->at(x * 4 + dx, y * 4 + dy);
                    corridor += (q.r + q.g + q.b) / 16.0;
                }
        }
    EXPECT_NEAR(shown / corridor, 1.0, 0.05);
}

// The emblem hangs in the middle of the preview, a little below the centre
// as the camera looks from above it: a broad patch of pale pixels there, of
// which the corridor alone, reduced the same way, has none anywhere.
TEST_F(PreviewTest, ShowsTheEmblemInTheMiddle) {
    RgbImage preview;
    ASSERT_NO_FATAL_FAILURE(LoadPreview(&preview));
    double paleX = 0, paleY = 0, pale = 0;
    for (int y = 0; y < preview.height; ++y)
        for (int x = 0; x < preview.width; ++x) {
            double corridor[3] = {};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    const Rgb& q = built->at(x * 4 + dx, y * 4 + dy);
                    corridor[0] += q.r / 16.0, corridor[1] += q.g / 16.0, corridor[2] += q.b / 16.0;
                }
            EXPECT_FALSE(IsPale(corridor[0], corridor[1], corridor[2]))
                << "corridor at " << x << "," << y;
            const Rgb& p = preview.at(x, y);
            if (IsPale(p.r, p.g, p.b)) {
                paleX += x, paleY += y, pale += 1;
            }
        }
    // More than a 20x20 square: a shape that reads, not a speck.
    ASSERT_GE(pale, 400);
    EXPECT_NEAR(paleX / pale, 80, 8);
    EXPECT_NEAR(paleY / pale, 66, 8);
}

// Without the emblem's mesh or picture the preview generator fails and
// leaves no preview behind, so a build never carries a still without it.
TEST(PreviewGenerator, FailsWithoutTheEmblemFiles) {
    const std::string assets = KELTO_ASSET_DIR;
    for (const char* missing : {"emblem.x", "emblem.bmp"}) {
        const std::filesystem::path out =
            std::filesystem::temp_directory_path() / ("preview_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(out);
        for (const char* name : {"corridor.bmp", "emblem.x", "emblem.bmp"})
            if (std::string(name) != missing)
                std::filesystem::copy_file(assets + "/" + name, out / name);
        const std::string command = std::string(GEN_PREVIEW) + " " + out.string() + " 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << "without " << missing;
        EXPECT_FALSE(std::filesystem::exists(out / "preview.bmp")) << "without " << missing;
        std::filesystem::remove_all(out);
    }
}

} // namespace
