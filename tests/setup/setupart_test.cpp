// The setup program's pictures as the generator writes them: sizes, formats,
// the flags' colours and proportions, the icon's images and mask.
#include "bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadAsset(const std::string& name) {
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT lets the test go on with an empty vector when reading fails.
    // KELTO_ASSET_DIR comes from the build.
    EXPECT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/" + name, &bytes)) << name;
    return bytes;
}

// Little-endian: for example, bytes 1E 00 00 00 at `at` give 30. The caller must make sure at + 3
// is inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

RgbImage Decode(const std::string& name) {
    RgbImage image;
    EXPECT_TRUE(DecodeBmp(ReadAsset(name), &image)) << name;
    return image;
}

// The thresholds accept shades of red rather than one exact colour. For example, {200, 16, 46}
// passes: r 200 > 180, g 16 and b 46 < 110.
bool IsRed(Rgb c) {
    return c.r > 180 && c.g < 110 && c.b < 110;
}

bool IsWhitish(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

struct BitmapCase {
    const char* name;
    int width, height, bitsPerPixel;
};

// The 40-byte info header follows the 14-byte file header, which is why at least 54 bytes are
// needed. Width sits at 18, height at 22, bits per pixel at 28 and compression at 30, and 0 there
// means uncompressed.
TEST(SetupArt, BitmapsHaveTheirSizesAndFormats) {
    const BitmapCase cases[] = {{"setup_flag_uk.bmp", 30, 19, 8},
                                {"setup_flag_de.bmp", 30, 19, 8},
                                {"setup_mascot.bmp", 100, 141, 24}};
    for (const BitmapCase& c : cases) {
        std::vector<uint8_t> file = ReadAsset(c.name);
        ASSERT_GE(file.size(), 54u) << c.name;
        EXPECT_EQ(U32(file, 18), uint32_t(c.width)) << c.name;
        EXPECT_EQ(U32(file, 22), uint32_t(c.height)) << c.name;
        EXPECT_EQ(U16(file, 28), c.bitsPerPixel) << c.name;
        EXPECT_EQ(U32(file, 30), 0u) << c.name << " is compressed";
    }
}

TEST(SetupArt, GermanFlagHasThreeBandsInItsColours) {
    RgbImage flag = Decode("setup_flag_de.bmp");
    ASSERT_EQ(flag.height, 19);
    for (int y = 0; y < flag.height; ++y)
        for (int x = 0; x < flag.width; ++x) {
            // Rows 0–5 must be black, 6–12 red and 13–18 gold: bands of 6, 7 and 6 rows in the
            // 19-row flag. Every pixel must match exactly.
            Rgb want = y < 6 ? Rgb{0, 0, 0} : y < 13 ? Rgb{221, 0, 0} : Rgb{255, 206, 0};
            ASSERT_EQ(flag.at(x, y), want) << x << "," << y;
        }
}

TEST(SetupArt, UnionFlagHasItsCrossAndBlueField) {
    RgbImage flag = Decode("setup_flag_uk.bmp");
    ASSERT_EQ(flag.width, 30);
    const Rgb red{200, 16, 46}, blue{1, 33, 105};
    // St George's cross, 6 of the flag's 30 units high and 6 of 50 wide.
    for (int x = 0; x < flag.width; ++x)
        for (int y : {8, 9, 10})
            EXPECT_EQ(flag.at(x, y), red) << x << "," << y;
    // Columns 14 and 15 form the upright arm of the cross at the middle of the 30-pixel width.
    for (int y = 0; y < flag.height; ++y)
        for (int x : {14, 15})
            EXPECT_EQ(flag.at(x, y), red) << x << "," << y;
    // The blue triangles between the arms, in all four quarters.
    for (auto [x, y] : {std::pair{8, 1}, {21, 1}, {8, 17}, {21, 17}, {1, 5}, {28, 13}})
        EXPECT_EQ(flag.at(x, y), blue) << x << "," << y;
}

// For a point (x, y), (29 - x, 18 - y) is the same point turned half round and (29 - x, y) is it
// mirrored. For example, (2, 2) must be red, (27, 16) red, (27, 2) white and (2, 16) white.
TEST(SetupArt, UnionFlagSaltireIsCounterchanged) {
    RgbImage flag = Decode("setup_flag_uk.bmp");
    // Just below the diagonal in the upper hoist quarter lies St Patrick's red;
    // turned half round it is red again, mirrored to the fly it is white.
    for (auto [x, y] : {std::pair{2, 2}, {4, 3}, {7, 5}}) {
        EXPECT_TRUE(IsRed(flag.at(x, y))) << x << "," << y;
        EXPECT_TRUE(IsRed(flag.at(29 - x, 18 - y))) << 29 - x << "," << 18 - y;
        EXPECT_TRUE(IsWhitish(flag.at(29 - x, y))) << 29 - x << "," << y;
        EXPECT_TRUE(IsWhitish(flag.at(x, 18 - y))) << x << "," << 18 - y;
    }
}

TEST(SetupArt, MascotIsAFigureDarkerThanTheTorchLitWalls) {
    RgbImage mascot = Decode("setup_mascot.bmp");
    ASSERT_EQ(mascot.width, 100);
    // Averages the luma 0.3 r + 0.59 g + 0.11 b over the half-open rectangle from x0 to x1 and y0
    // to y1.
    auto meanLight = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb& c = mascot.at(x, y);
                sum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    std::set<uint32_t> colours;
    for (const Rgb& c : mascot.pixels)
        colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    EXPECT_GT(colours.size(), 2000u);
    // The figure's 24 by 30 middle region must be below 60% of the light of two wall patches at
    // the left edge, one high and one low.
    double figure = meanLight(38, 85, 62, 115);
    EXPECT_LT(figure, 0.6 * meanLight(0, 20, 15, 60));
    EXPECT_LT(figure, 0.6 * meanLight(0, 110, 20, 141));
}

struct IconCase {
    int width, height, bitsPerPixel;
};

TEST(SetupArt, FloppyIconHasItsFourImagesWithMasks) {
    std::vector<uint8_t> icon = ReadAsset("setup_floppy.ico");
    ASSERT_GE(icon.size(), 6u);
    // The count of images sits at byte 4 of the 6-byte icon header.
    ASSERT_EQ(U16(icon, 4), 4);
    const IconCase cases[] = {{32, 32, 4}, {32, 32, 8}, {32, 32, 1}, {16, 16, 4}};
    const std::set<uint32_t> vga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xc0c0c0, 0x808080, 0xff0000, 0x00ff00, 0xffff00,
                                    0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    for (int i = 0; i < 4; ++i) {
        const IconCase& c = cases[i];
        // Directory entry i starts at 6 + 16 i, and the image's file offset is at byte 12 of that
        // entry.
        size_t image = U32(icon, 6 + 16 * size_t(i) + 12);
        ASSERT_LT(image + 40, icon.size());
        EXPECT_EQ(U32(icon, image + 4), uint32_t(c.width)) << i;
        // An icon image's header gives twice the height because it spans the colour image and the
        // AND mask.
        EXPECT_EQ(U32(icon, image + 8), uint32_t(2 * c.height)) << i;
        EXPECT_EQ(U16(icon, image + 14), c.bitsPerPixel) << i;
        // There are 2^bits palette entries of 4 bytes each; for example, 4 bits give 16 entries.
        // The 8-bit palette is not checked, but its size is still used to find the mask.
        size_t entries = size_t(1) << c.bitsPerPixel;
        size_t palette = image + 40;
        for (size_t e = 0; e < (c.bitsPerPixel == 8 ? 0 : entries); ++e) {
            // Palette entries are stored blue, green, red, then a reserved byte.
            uint32_t rgb = uint32_t(icon[palette + e * 4 + 2]) << 16 |
                           uint32_t(icon[palette + e * 4 + 1]) << 8 | icon[palette + e * 4];
            // 4-bit images may only use the 16 standard VGA colours. The 1-bit image must have
            // black as entry 0 and white as entry 1.
            if (c.bitsPerPixel == 4)
                EXPECT_TRUE(vga.count(rgb)) << i << ": " << std::hex << rgb;
            else
                EXPECT_EQ(rgb, e == 0 ? 0u : 0xffffffu) << i;
        }
        // The AND mask, bottom row first: the cut corner and the frame
        // around the disk are transparent, its middle is not.
        size_t colourRow = (size_t(c.width) * size_t(c.bitsPerPixel) + 31) / 32 * 4;
        // Rows are padded to 32 bits. For example, a 32-wide 4-bit row is (128 + 31) / 32 * 4 = 16
        // bytes, and a 32-wide mask row is 4 bytes; a 16-wide mask row is also padded to 4 bytes.
        size_t maskRow = (size_t(c.width) + 31) / 32 * 4;
        // The mask follows the header, the palette and all the colour rows.
        size_t mask = palette + entries * 4 + colourRow * size_t(c.height);
        auto transparent = [&](int x, int y) {
            // Rows are stored bottom up, so y is flipped. Bit 7 of each byte is the leftmost of
            // its eight pixels, and a set bit means transparent.
            size_t row = mask + maskRow * size_t(c.height - 1 - y);
            return (icon[row + size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
        };
        // (last, 0), (last, 1) and (last - 1, 0) lie in the top-right corner, which must be
        // transparent.
        int last = c.width - 1;
        EXPECT_TRUE(transparent(last, 0)) << i;
        EXPECT_TRUE(transparent(last, 1)) << i;
        EXPECT_TRUE(transparent(last - 1, 0)) << i;
        EXPECT_FALSE(transparent(2, 1)) << i;
        EXPECT_FALSE(transparent(c.width / 2, c.height / 2)) << i;
        EXPECT_FALSE(transparent(2, c.height - 2)) << i;
    }
}

} // namespace
