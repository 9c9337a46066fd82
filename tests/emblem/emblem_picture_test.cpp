// The emblem picture against the mesh it covers: every texel the mesh can
// sample is emblem, everything well away from it is the black key colour,
// and the plate carries the engraved name.
#include "emblem_mesh.h"
#include "emblem_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

bool IsBlack(const Rgb& c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}
// What the 565 display keeps of a colour: black there is the transparent key.
bool BlackAt16Bits(const Rgb& c) {
    return (c.r >> 3) == 0 && (c.g >> 2) == 0 && (c.b >> 3) == 0;
}
double Luminance(const Rgb& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// 0 inside the outline, else the distance to its nearest edge.
double DistanceToOutline(const std::vector<Vec2>& outline, Vec2 p) {
    if (PointInPolygon(outline, p))
        return 0;
    double best = 1e9;
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        double dx = b.x - a.x, dy = b.y - a.y;
        double t =
            std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

class EmblemPictureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { texture = new IndexedImage(MakeEmblemTexture()); }
    static void TearDownTestSuite() { delete texture; }
    static IndexedImage* texture;

    // The texel a renderer takes for (u, v), by either common convention.
    static std::vector<Rgb> TexelsAt(double u, double v) {
        std::vector<Rgb> found;
        for (double scale : {256.0, 255.0}) {
            int x = std::clamp(int(std::floor(u * scale)), 0, 255);
            int y = std::clamp(int(std::floor(v * scale)), 0, 255);
            found.push_back(texture->palette[texture->at(x, y)]);
        }
        return found;
    }
};
IndexedImage* EmblemPictureTest::texture = nullptr;

TEST_F(EmblemPictureTest, IsA256SquarePictureOfAtMost256Colours) {
    EXPECT_EQ(texture->width, 256);
    EXPECT_EQ(texture->height, 256);
    EXPECT_LE(texture->palette.size(), 256u);
    for (uint8_t i : texture->indices)
        ASSERT_LT(i, texture->palette.size());
}

TEST_F(EmblemPictureTest, EveryPointOfTheMeshSamplesEmblemColour) {
    // Corners, edge midpoints and inner points of every face, walls and
    // bevels included: none may land on a texel that the 16-bit display turns
    // into the transparent black.
    const EmblemMesh mesh = BuildEmblemMesh();
    const double weights[][3] = {{1, 0, 0},
                                 {0, 1, 0},
                                 {0, 0, 1},
                                 {0.5, 0.5, 0},
                                 {0, 0.5, 0.5},
                                 {0.5, 0, 0.5},
                                 {1. / 3, 1. / 3, 1. / 3},
                                 {0.8, 0.1, 0.1}};
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (const auto& w : weights) {
            double u = 0, v = 0;
            for (int k = 0; k < 3; ++k) {
                u += w[k] * mesh.texCoords[mesh.faces[f][size_t(k)]].x;
                v += w[k] * mesh.texCoords[mesh.faces[f][size_t(k)]].y;
            }
            for (const Rgb& c : TexelsAt(u, v))
                ASSERT_FALSE(BlackAt16Bits(c)) << "face " << f << " at (" << u << ", " << v << ")";
        }
}

TEST_F(EmblemPictureTest, AwayFromTheOutlinesThePictureIsExactlyBlack) {
    int emblemTexels = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Texels within 0.2 units (four texels) of a part may be emblem.
            Vec2 p = PicturePoint((x + 0.5) / 256.0, (y + 0.5) / 256.0);
            bool near = false;
            for (const EmblemPart& part : EmblemParts())
                near = near || DistanceToOutline(part.outline, p) < 0.2;
            const Rgb& c = texture->palette[texture->at(x, y)];
            if (!near)
                EXPECT_TRUE(IsBlack(c)) << "texel " << x << ", " << y;
            else if (!IsBlack(c))
                ++emblemTexels;
        }
    EXPECT_GT(emblemTexels, 256 * 256 / 3);
}

TEST_F(EmblemPictureTest, ThePlateCarriesFiveEngravedLetters) {
    // Along the plate's middle band, columns holding texels much darker than
    // the plate form one run per letter of "KELTO".
    const EmblemPart* plate = nullptr;
    for (const EmblemPart& part : EmblemParts())
        if (part.name == "plate")
            plate = &part;
    ASSERT_NE(plate, nullptr);
    double minY = 1e9, maxY = -1e9;
    for (const Vec2& p : plate->outline) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double middle = (minY + maxY) / 2;
    const int top = int(TextureV(middle + 0.45) * 256), bottom = int(TextureV(middle - 0.45) * 256);
    std::vector<double> plateLight;
    std::vector<bool> dark(256, false);
    for (int x = 0; x < 256; ++x)
        for (int y = top; y <= bottom; ++y)
            plateLight.push_back(Luminance(texture->palette[texture->at(x, y)]));
    std::vector<double> sorted = plateLight;
    std::sort(sorted.begin(), sorted.end());
    const double bright = sorted[sorted.size() * 9 / 10];
    for (int x = 0; x < 256; ++x)
        for (int y = top; y <= bottom; ++y) {
            Vec2 p = PicturePoint((x + 0.5) / 256, (y + 0.5) / 256);
            bool onPlateFace = PointInPolygon(InsetOutline(plate->outline, 0.3), p);
            if (onPlateFace && Luminance(texture->palette[texture->at(x, y)]) < 0.6 * bright)
                dark[size_t(x)] = true;
        }
    int runs = 0;
    for (int x = 0; x < 256; ++x)
        if (dark[size_t(x)] && (x == 0 || !dark[size_t(x - 1)]))
            ++runs;
    EXPECT_EQ(runs, 5);
}

TEST_F(EmblemPictureTest, IsMadeTheSameEveryTime) {
    IndexedImage again = MakeEmblemTexture();
    EXPECT_EQ(again.indices, texture->indices);
    EXPECT_EQ(again.palette, texture->palette);
}

TEST(EmblemIconTest, ShowsTheEmblemOnATransparentGround) {
    for (int size : {32, 16}) {
        EmblemIcon icon = MakeEmblemIcon(size);
        ASSERT_EQ(icon.picture.width, size);
        ASSERT_EQ(icon.picture.height, size);
        ASSERT_EQ(icon.transparent.size(), size_t(size * size));
        // Corners are background; the plate's middle is emblem.
        EXPECT_TRUE(icon.transparent[0]) << size;
        EXPECT_TRUE(icon.transparent[size_t(size * size - 1)]) << size;
        int px = int(TextureU(0.218) * size), py = int(TextureV(-0.06) * size);
        EXPECT_FALSE(icon.transparent[size_t(py * size + px)]) << size;
        int opaque = int(std::count(icon.transparent.begin(), icon.transparent.end(), 0));
        EXPECT_GT(opaque, size * size / 4) << size;
        EXPECT_LT(opaque, size * size * 3 / 4) << size;
    }
}

} // namespace
