// The rasterizer's fill rule: triangles that share edges cover every pixel
// centre once, never twice, never not at all; polygons drawn whole cover what
// their triangles cover; shaded palettes give what shading each texel gives.
#include "raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace rmcore;

namespace {

constexpr int kSize = 64;

struct Canvas {
    std::vector<uint16_t> colour = std::vector<uint16_t>(kSize * kSize, 0);
    std::vector<float> depth = std::vector<float>(kSize * kSize, 0.0f);
    RasterTarget Target() { return {colour.data(), depth.data(), kSize, 0, 0, kSize, kSize}; }
};

// How often each pixel is drawn when each triangle is drawn on its own.
std::vector<int> CountCoverage(const std::vector<std::array<RasterVertex, 3>>& triangles) {
    std::vector<int> counts(kSize * kSize, 0);
    RasterStyle style;
    style.plain = 0xFFFF;
    for (const auto& triangle : triangles) {
        Canvas canvas;
        RasterBounds bounds{kSize, kSize, 0, 0};
        DrawPolygon(canvas.Target(), triangle.data(), 3, style, &bounds);
        for (int i = 0; i < kSize * kSize; ++i)
            counts[i] += canvas.colour[i] != 0;
    }
    return counts;
}

RasterVertex At(double x, double y) {
    return {float(x), float(y), 1.0f, 0.0f, 0.0f};
}

TEST(Raster, EdgesThroughPixelCentresFollowTheTopLeftRule) {
    // A square from centre (10.5, 10.5) to centre (20.5, 20.5), as two triangles.
    auto counts = CountCoverage({{At(10.5, 10.5), At(20.5, 10.5), At(20.5, 20.5)},
                                 {At(10.5, 10.5), At(20.5, 20.5), At(10.5, 20.5)}});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(counts[y * kSize + x], (x >= 10 && x < 20 && y >= 10 && y < 20) ? 1 : 0)
                << x << "," << y;
}

TEST(Raster, CounterClockwiseTrianglesAreNotDrawn) {
    auto counts = CountCoverage({{At(10, 10), At(10, 30), At(30, 10)}});
    for (int count : counts)
        ASSERT_EQ(count, 0);
}

// Fans around a centre with corners at random sub-pixel places, some on pixel
// centres and on grid lines: inside the hull every pixel is drawn once.
TEST(Raster, FansCoverEveryPixelOnceWithoutCracksOrOverlap) {
    uint32_t seed = 12345;
    auto random = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int trial = 0; trial < 50; ++trial) {
        double cx = 32 + random() * 4, cy = 32 + random() * 4;
        if (trial % 3 == 0) {
            cx = std::floor(cx) + 0.5; // centre on a pixel centre
            cy = std::floor(cy) + 0.5;
        }
        const int spokes = 5 + trial % 11;
        std::vector<RasterVertex> rim;
        for (int i = 0; i < spokes; ++i) {
            double angle = 2 * M_PI * (i + 0.3 * random()) / spokes;
            double radius = 20 + 8 * random();
            double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
            if (i % 4 == 1)
                x = std::floor(x) + 0.5; // a corner on a pixel centre column
            if (i % 4 == 2)
                y = std::floor(y); // a corner on a grid line
            rim.push_back(At(x, y));
        }
        std::vector<std::array<RasterVertex, 3>> triangles;
        for (int i = 0; i < spokes; ++i) // y grows downwards: increasing angle runs clockwise
            triangles.push_back({At(cx, cy), rim[i], rim[(i + 1) % spokes]});
        auto counts = CountCoverage(triangles);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int count = counts[y * kSize + x];
                ASSERT_LE(count, 1) << "trial " << trial << " pixel " << x << "," << y;
                // The rim is star-shaped about the centre: a point lies inside
                // when, in the wedge between two spokes, it is inside the rim.
                double px = x + 0.5, py = y + 0.5;
                bool deepInside = false, outside = true;
                auto side = [&](const RasterVertex& a, const RasterVertex& b) {
                    return ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) /
                           std::hypot(b.x - a.x, b.y - a.y);
                };
                for (int i = 0; i < spokes; ++i) {
                    const RasterVertex& a = rim[i];
                    const RasterVertex& b = rim[(i + 1) % spokes];
                    RasterVertex c = At(cx, cy);
                    if (side(c, a) < -1e-6 || side(b, c) < -1e-6)
                        continue;
                    deepInside = deepInside || side(a, b) > 0.01;
                    outside = outside && side(a, b) < -0.01;
                }
                if (deepInside) {
                    ASSERT_EQ(count, 1) << "trial " << trial << " crack at " << x << "," << y;
                }
                if (outside) {
                    ASSERT_EQ(count, 0) << "trial " << trial << " spill at " << x << "," << y;
                }
            }
    }
}

// A small random generator of our own, so that every run draws the same.
struct Random {
    uint32_t seed;
    double operator()() {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    }
};

// Depth 1/z on a tilted plane, so that the polygon's corners agree on it.
RasterVertex OnPlane(double x, double y) {
    return {float(x), float(y), float(0.5 + 0.004 * x - 0.003 * y), 0.0f, 0.0f};
}

struct Drawn {
    std::vector<uint16_t> colour;
    std::vector<float> depth;
};

Drawn DrawWhole(const std::vector<RasterVertex>& corners) {
    Canvas canvas;
    RasterStyle style;
    style.plain = 0xFFFF;
    RasterBounds bounds{kSize, kSize, 0, 0};
    DrawPolygon(canvas.Target(), corners.data(), int(corners.size()), style, &bounds);
    return {canvas.colour, canvas.depth};
}

Drawn DrawFan(const std::vector<RasterVertex>& corners) {
    Canvas canvas;
    RasterStyle style;
    style.plain = 0xFFFF;
    RasterBounds bounds{kSize, kSize, 0, 0};
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        RasterVertex triangle[3] = {corners[0], corners[i], corners[i + 1]};
        DrawPolygon(canvas.Target(), triangle, 3, style, &bounds);
    }
    return {canvas.colour, canvas.depth};
}

// Convex polygons of 4 to 12 corners, some on pixel centres, on grid lines,
// or a hair from their neighbour as clipping leaves them: drawn whole, they
// cover exactly the pixels of their fans, at the same depths.
TEST(Raster, ConvexPolygonsCoverExactlyThePixelsOfTheirFans) {
    Random random{777};
    for (int trial = 0; trial < 200; ++trial) {
        const double cx = 30 + random() * 4, cy = 30 + random() * 4;
        const int count = 4 + trial % 9;
        std::vector<double> angles;
        for (int i = 0; i < count; ++i)
            angles.push_back(2 * M_PI * random());
        std::sort(angles.begin(), angles.end()); // increasing angle runs clockwise
        std::vector<RasterVertex> corners;
        for (int i = 0; i < count; ++i) {
            const double radius = 6 + 22 * (trial % 2 ? random() * 0.1 + 0.9 : 1.0);
            double x = cx + radius * std::cos(angles[i]), y = cy + radius * std::sin(angles[i]);
            if (i % 5 == 1)
                x = std::floor(x) + 0.5;
            if (i % 5 == 2)
                y = std::floor(y);
            if (i % 5 == 3 && i > 0) { // next to the corner before
                x = corners.back().x + 0.001;
                y = corners.back().y + 0.002;
            }
            corners.push_back(OnPlane(x, y));
        }
        Drawn whole = DrawWhole(corners), fan = DrawFan(corners);
        int covered = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            ASSERT_EQ(whole.colour[i], fan.colour[i])
                << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
            ASSERT_NEAR(whole.depth[i], fan.depth[i], 1e-5f) << "trial " << trial;
            covered += whole.colour[i] != 0;
        }
        ASSERT_GT(covered, 0) << "trial " << trial;
    }
}

// Shapes that are not convex, or run the other way, are drawn as their fans.
TEST(Raster, OtherShapesAreDrawnAsTheirFans) {
    const std::vector<std::vector<RasterVertex>> shapes = {
        // A chevron: its fan is a clockwise and a counter-clockwise triangle.
        {OnPlane(10, 10), OnPlane(50, 30), OnPlane(10, 50), OnPlane(30, 30)},
        // A bow tie.
        {OnPlane(10, 10), OnPlane(50, 50), OnPlane(50, 10), OnPlane(10, 50)},
        // A convex square running counter-clockwise.
        {OnPlane(10, 10), OnPlane(10, 50), OnPlane(50, 50), OnPlane(50, 10)},
        // A star winding twice round its middle.
        {OnPlane(32, 4), OnPlane(48, 58), OnPlane(4, 24), OnPlane(60, 24), OnPlane(16, 58)},
        // All corners on one line.
        {OnPlane(10, 10), OnPlane(20, 20), OnPlane(30, 30), OnPlane(40, 40)},
    };
    for (size_t shape = 0; shape < shapes.size(); ++shape) {
        Drawn whole = DrawWhole(shapes[shape]), fan = DrawFan(shapes[shape]);
        for (int i = 0; i < kSize * kSize; ++i)
            ASSERT_EQ(whole.colour[i], fan.colour[i])
                << "shape " << shape << " pixel " << i % kSize << "," << i / kSize;
    }
    // The chevron's fan draws its clockwise triangle, notch and all; the
    // square running the other way draws nothing.
    Drawn chevron = DrawWhole(shapes[0]), backwards = DrawWhole(shapes[2]);
    EXPECT_NE(chevron.colour[30 * kSize + 20], 0);
    EXPECT_NE(chevron.colour[30 * kSize + 40], 0);
    EXPECT_EQ(chevron.colour[30 * kSize + 5], 0);
    EXPECT_EQ(std::count(backwards.colour.begin(), backwards.colour.end(), 0), kSize * kSize);
}

// Textured polygons in either layout and under several lights, on a small
// picture and on the largest a palette serves, across as many repeats of it
// as a face's coordinates allow: a palette shaded once gives exactly the
// pixels that shading each texel gives, the darkest pixel for covered black
// included.
TEST(Raster, ShadedPaletteGivesThePixelsOfShadingEachTexel) {
    struct Picture {
        uint32_t width, height;
        float spanU, spanV; // pictures across the quads
    };
    const Picture pictures[] = {{64, 32, 1.4f, 2.2f}, {256, 256, 125.0f, 120.0f}};
    const uint32_t lights[][3] = {{256, 256, 256}, {100, 180, 40}, {3, 0, 255}, {0, 0, 0}};
    Random random{4242};
    std::vector<uint32_t> colours(200);
    for (uint32_t& colour : colours)
        colour = uint32_t(random() * 0x1000000) & 0xFFFFFF;
    colours[0] = 0; // black, to be kept opaque
    for (const Picture& picture : pictures) {
        std::vector<uint8_t> places(picture.width * picture.height);
        std::vector<uint32_t> texels(places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            places[i] = uint8_t(random() * double(colours.size()));
            texels[i] = colours[places[i]];
        }
        for (bool layout555 : {false, true})
            for (const auto& light : lights) {
                RasterStyle direct;
                direct.texels = texels.data();
                direct.width = picture.width;
                direct.height = picture.height;
                std::copy(light, light + 3, direct.light);
                const uint32_t shifts[2][3] = {{11, 5, 0}, {10, 5, 0}};
                const uint32_t bits[2][3] = {{5, 6, 5}, {5, 5, 5}};
                std::copy(shifts[layout555], shifts[layout555] + 3, direct.shift);
                std::copy(bits[layout555], bits[layout555] + 3, direct.bits);
                std::vector<uint16_t> shaded(colours.size());
                ShadeColours(colours.data(), uint32_t(colours.size()), direct, shaded.data());
                RasterStyle viaPalette = direct;
                viaPalette.indices = places.data();
                viaPalette.palette = shaded.data();

                Canvas one, other;
                RasterBounds bounds{kSize, kSize, 0, 0};
                for (int trial = 0; trial < 20; ++trial) {
                    // A receding quad, texture coordinates in pictures over 1/z.
                    const double x0 = random() * 20, y0 = random() * 20;
                    const float nearZ = 1.0f / float(1 + random());
                    const float farZ = 1.0f / float(2 + 3 * random());
                    const float u = float(random() * 3), v = float(random() * 2);
                    const float u1 = u + picture.spanU, v1 = v + picture.spanV;
                    const RasterVertex quad[4] = {
                        {float(x0), float(y0), nearZ, u * nearZ, v * nearZ},
                        {float(x0 + 40), float(y0 + 5), farZ, u1 * farZ, v * farZ},
                        {float(x0 + 38), float(y0 + 40), farZ, u1 * farZ, v1 * farZ},
                        {float(x0 + 3), float(y0 + 30), nearZ, u * nearZ, v1 * nearZ}};
                    // The pictures are not cleared between quads: nearer
                    // quads win, in both alike.
                    DrawPolygon(one.Target(), quad, 4, direct, &bounds);
                    DrawPolygon(other.Target(), quad, 4, viaPalette, &bounds);
                }
                ASSERT_EQ(one.colour, other.colour)
                    << picture.width << "x" << picture.height << (layout555 ? " 555" : " 565");
                EXPECT_NE(std::count(one.colour.begin(), one.colour.end(), 0), kSize * kSize);
            }
    }
}

// Corners far beyond any screen, as clipping leaves them when it rounds
// enormous coordinates: the arithmetic stays in range (the sanitized build
// of these tests checks it) and a shape that encloses the picture fills it.
TEST(Raster, CornersFarBeyondAnyScreenStillFillWhatTheyEnclose) {
    const double far[] = {3e6, 3e15, 1e18, double(std::numeric_limits<float>::max())};
    for (double m : far) {
        const std::vector<std::vector<RasterVertex>> shapes = {
            {At(-m, -m), At(m, -m), At(m, m), At(-m, m)},
            {At(-m, -m), At(m, -m), At(0, m)},
            {At(0, 0), At(m, 32), At(0, kSize)},
        };
        for (size_t shape = 0; shape < shapes.size(); ++shape) {
            Canvas canvas;
            RasterBounds bounds{kSize, kSize, 0, 0};
            RasterStyle style;
            style.plain = 0xFFFF;
            DrawPolygon(canvas.Target(), shapes[shape].data(), int(shapes[shape].size()), style,
                        &bounds);
            EXPECT_EQ(std::count(canvas.colour.begin(), canvas.colour.end(), 0xFFFF), kSize * kSize)
                << "shape " << shape << " at " << m;
        }
    }
}

TEST(Raster, NearerDepthWinsInEitherOrder) {
    RasterStyle nearStyle, farStyle;
    nearStyle.plain = 0x1111;
    farStyle.plain = 0x2222;
    RasterVertex nearTriangle[3] = {{5, 5, 0.5f, 0, 0}, {40, 5, 0.5f, 0, 0}, {5, 40, 0.5f, 0, 0}};
    RasterVertex farTriangle[3] = {{5, 5, 0.25f, 0, 0}, {40, 5, 0.25f, 0, 0}, {5, 40, 0.25f, 0, 0}};
    for (int order = 0; order < 2; ++order) {
        Canvas canvas;
        RasterBounds bounds{kSize, kSize, 0, 0};
        DrawPolygon(canvas.Target(), order ? nearTriangle : farTriangle, 3,
                    order ? nearStyle : farStyle, &bounds);
        DrawPolygon(canvas.Target(), order ? farTriangle : nearTriangle, 3,
                    order ? farStyle : nearStyle, &bounds);
        EXPECT_EQ(canvas.colour[10 * kSize + 10], 0x1111) << "order " << order;
        EXPECT_EQ(bounds.left, 5);
        EXPECT_EQ(bounds.top, 5);
    }
}

} // namespace
