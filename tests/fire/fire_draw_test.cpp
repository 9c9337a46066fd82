// The flames' colours and where they land in a 16-bit buffer.
#include "fire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

// Found by argument lookup, so beside ScreenRect, outside the test's own namespace.
bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

const std::uint32_t kGreen6 = 0x07E0; // 5-6-5
const std::uint32_t kGreen5 = 0x03E0; // 5-5-5
const int kScreenWidth = 640, kScreenHeight = 480;

struct Point {
    int x, y;
};

// A locked back buffer as DirectDraw hands it out: lines of `pitch` pixels,
// of which the first 640 are shown.
class Surface {
  public:
    explicit Surface(int pitch, std::uint16_t fill = 0)
        : pitch_(pitch), pixels_(std::size_t(pitch) * kScreenHeight, fill) {}
    FireTarget Target(std::uint32_t greenMask) {
        return FireTarget{pixels_.data(), pitch_, FireGlowShift(greenMask)};
    }
    std::uint16_t& At(int x, int y) { return pixels_[std::size_t(y) * pitch_ + x]; }
    int Pitch() const { return pitch_; }

  private:
    int pitch_;
    std::vector<std::uint16_t> pixels_;
};

class FireDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(fireField, 0, sizeof fireField);
        FillFireRamp();
    }
};

// Screen positions of cell (i, j) in the channel's two flames.
void FlamePixels(int channel, int i, int j, Point out[2]) {
    switch (channel) {
    case 0:
        out[0] = {149 + i, 127 + j};
        out[1] = {479 - i, 128 + j};
        break;
    case 1:
        out[0] = {183 + i, 159 + j};
        out[1] = {387 + i, 159 + j};
        break;
    default:
        out[0] = {202 + i, 178 + j};
        out[1] = {365 + i, 179 + j};
        break;
    }
}

TEST(FireRamp, HoldsTheFlameColours) {
    FillFireRamp();
    struct {
        int heat;
        std::int32_t value;
    } const kCases[] = {
        {37, 0x0780}, {61, 0x0780},  {62, 0x87C0},  {64, 0x87C0},  {65, 0x87C1},  {69, 0x87C2},
        {70, 0x8FC2}, {118, 0xBFD2}, {123, 0xBFD4}, {124, 0xFFDF}, {200, 0xFFDF}, {255, 0xFFDF},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fireRamp[c.heat], c.value) << "heat " << c.heat;
}

TEST(CountBits, CountsSetBits) {
    struct {
        std::uint32_t mask;
        std::uint16_t bits;
    } const kCases[] = {
        {0, 0},      {1, 1},           {kGreen6, 6},      {kGreen5, 5},
        {0xF800, 5}, {0x80000001u, 2}, {0xFFFFFFFFu, 32},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CountBits(c.mask), c.bits) << std::hex << c.mask;
}

struct PixelCase {
    int channel, heat;
    std::uint16_t picture;
    std::uint32_t greenMask;
    std::uint16_t expected;
};

const PixelCase kPixelCases[] = {
    // On black, 5-6-5: glow adds the heat to green, hotter cells take the ramp.
    {0, 0, 0x0000, kGreen6, 0x0000},
    {0, 1, 0x0000, kGreen6, 0x0000},
    {0, 2, 0x0000, kGreen6, 0x0040},
    {0, 36, 0x0000, kGreen6, 0x0480},
    {0, 37, 0x0000, kGreen6, 0x0780},
    {0, 61, 0x0000, kGreen6, 0x0780},
    {0, 62, 0x0000, kGreen6, 0x87C0},
    {0, 123, 0x0000, kGreen6, 0xBFD4},
    {0, 124, 0x0000, kGreen6, 0xFFDF},
    {0, 255, 0x0000, kGreen6, 0xFFDF},
    {1, 36, 0x0000, kGreen6, 0x0480},
    // Channel 2 glows with half the green, in steps of two.
    {2, 2, 0x0000, kGreen6, 0x0000},
    {2, 3, 0x0000, kGreen6, 0x0000},
    {2, 7, 0x0000, kGreen6, 0x0040},
    {2, 36, 0x0000, kGreen6, 0x0240},
    {2, 37, 0x0000, kGreen6, 0x0780},
    // Over the picture: cold cells keep it, ramp colours replace it, glow adds.
    {0, 1, 0x1234, kGreen6, 0x1234},
    {1, 37, 0x1234, kGreen6, 0x0780},
    {1, 20, 0x1234, kGreen6, 0x14B4},
    // Green 63 plus 2 carries into red; the sum wraps at 65536.
    {0, 2, 0x07E0, kGreen6, 0x0820},
    {0, 36, 0xFFE0, kGreen6, 0x0460},
    {2, 36, 0xFFFF, kGreen6, 0x023F},
    // A 5-bit green field halves the glow; ramp colours stay 5-6-5.
    {0, 36, 0x0000, kGreen5, 0x0240},
    {1, 3, 0x0000, kGreen5, 0x0020},
    {2, 36, 0x0000, kGreen5, 0x0100},
    {0, 62, 0x0000, kGreen5, 0x87C0},
};

TEST_F(FireDrawTest, OneCellChangesItsTwoPixelsOnly) {
    const int kI = 10, kJ = 40;
    for (const PixelCase& c : kPixelCases) {
        std::memset(fireField, 0, sizeof fireField);
        FireCell(kI, kJ, c.channel) = std::uint8_t(c.heat);
        Surface surface(kScreenWidth, c.picture);

        DrawFireChannel(c.channel, surface.Target(c.greenMask));

        Point flame[2];
        FlamePixels(c.channel, kI, kJ, flame);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                bool drawn =
                    (x == flame[0].x && y == flame[0].y) || (x == flame[1].x && y == flame[1].y);
                ASSERT_EQ(surface.At(x, y), drawn ? c.expected : c.picture)
                    << "channel " << c.channel << " heat " << c.heat << " picture " << std::hex
                    << c.picture << " mask " << c.greenMask << " at " << std::dec << x << ", " << y;
            }
        }
    }
}

// Positions are counted per line by the pitch, whatever its width.
TEST_F(FireDrawTest, CornerCellsLandAtTheirPlacesForAnyPitch) {
    struct {
        int channel, i, j;
        Point first, second;
    } const kCases[] = {
        {0, 0, 0, {149, 127}, {479, 128}},   {0, 49, 97, {198, 224}, {430, 225}},
        {0, 27, 90, {176, 217}, {452, 218}}, {1, 0, 0, {183, 159}, {387, 159}},
        {1, 49, 97, {232, 256}, {436, 256}}, {2, 0, 0, {202, 178}, {365, 179}},
        {2, 49, 97, {251, 275}, {414, 276}},
    };
    for (int pitch : {640, 672, 1024}) {
        for (const auto& c : kCases) {
            std::memset(fireField, 0, sizeof fireField);
            FireCell(c.i, c.j, c.channel) = 200;
            Surface surface(pitch, 0x1111);

            DrawFireChannel(c.channel, surface.Target(kGreen6));

            EXPECT_EQ(surface.At(c.first.x, c.first.y), 0xFFDF) << "pitch " << pitch;
            EXPECT_EQ(surface.At(c.second.x, c.second.y), 0xFFDF) << "pitch " << pitch;
        }
    }
}

// The six flames as they are drawn, front left to rear right: the rectangle
// that cells i 0-49, j 0-97 cover, the drawn part of the band the hot spots
// heat, and the most green a glowing cell adds on a 5-6-5 display. The other
// tests and the corridor picture take these from the shared layout; here they
// are written out.
const struct {
    ScreenRect rectangle, band;
    int glowGreen;
} kDrawnFlames[kFlames] = {
    {{149, 127, 198, 224}, {170, 210, 184, 224}, 36},
    {{430, 128, 479, 225}, {444, 211, 458, 225}, 36},
    {{183, 159, 232, 256}, {208, 250, 217, 256}, 36},
    {{387, 159, 436, 256}, {412, 250, 421, 256}, 36},
    {{202, 178, 251, 275}, {231, 272, 235, 275}, 18},
    {{365, 179, 414, 276}, {394, 273, 398, 276}, 18},
};

TEST(FlameLayout, GivesTheDrawnRectanglesBandsAndGlow) {
    for (int k = 0; k < kFlames; ++k) {
        EXPECT_EQ(FlameRectangle(k), kDrawnFlames[k].rectangle) << kFlameNames[k];
        EXPECT_EQ(HotSpotBand(k), kDrawnFlames[k].band) << kFlameNames[k];
        EXPECT_EQ(FlameGlowGreen(k), kDrawnFlames[k].glowGreen) << kFlameNames[k];
    }
}

bool InFlameRectangle(int x, int y) {
    for (const auto& flame : kDrawnFlames) {
        const ScreenRect& r = flame.rectangle;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return true;
    }
    return false;
}

// Every cell hot, sides and fuel line included: the six rectangles fill
// completely and nothing else in the line, shown or not, is written.
TEST_F(FireDrawTest, HotFieldFillsExactlyTheSixFlames) {
    std::memset(fireField, 255, sizeof fireField);
    const int kWidePitch = 700; // 1400 bytes a line
    Surface surface(kWidePitch, 0x1111);
    for (int channel = 0; channel < kFireChannels; ++channel)
        DrawFireChannel(channel, surface.Target(kGreen6));

    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kWidePitch; ++x) {
            bool inside = InFlameRectangle(x, y);
            ASSERT_EQ(surface.At(x, y), inside ? 0xFFDF : 0x1111) << x << ", " << y;
            if (inside) {
                ASSERT_TRUE(x >= 149 && x <= 479 && y >= 127 && y <= 276);
            }
        }
    }
}

TEST_F(FireDrawTest, RowsBelowTheFlamesAreNeverDrawn) {
    for (int i = 0; i < kFireWidth; ++i)
        for (int j = 98; j < kFireHeight; ++j)
            for (int channel = 0; channel < kFireChannels; ++channel)
                FireCell(i, j, channel) = 255;
    Surface surface(kScreenWidth, 0x1111);
    for (int channel = 0; channel < kFireChannels; ++channel)
        DrawFireChannel(channel, surface.Target(kGreen6));

    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(surface.At(x, y), 0x1111) << x << ", " << y;
}

// Flames 1 and 3 overlap: channel 1, drawn later, glows onto channel 0's
// colour, and a later ramp colour replaces it.
TEST_F(FireDrawTest, LaterChannelDrawsOverEarlierOne) {
    const Point kOverlap = {190, 200}; // cell (41, 73) of flame 1, (7, 41) of flame 3
    const struct {
        int laterHeat;
        std::uint16_t expected;
    } kCases[] = {{10, 0x0780 + (10 << 5)}, {62, 0x87C0}, {1, 0x0780}};
    for (const auto& c : kCases) {
        std::memset(fireField, 0, sizeof fireField);
        FireCell(41, 73, 0) = 40;
        FireCell(7, 41, 1) = std::uint8_t(c.laterHeat);
        Surface surface(kScreenWidth);
        DrawFireChannel(0, surface.Target(kGreen6));
        DrawFireChannel(1, surface.Target(kGreen6));
        EXPECT_EQ(surface.At(kOverlap.x, kOverlap.y), c.expected) << "heat " << c.laterHeat;
    }
}

} // namespace
