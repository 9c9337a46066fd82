// The rasterizer's fill rule: triangles that share edges cover every pixel
// centre once, never twice, never not at all.
#include "raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
        DrawTriangle(canvas.Target(), triangle.data(), style, &bounds);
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

TEST(Raster, NearerDepthWinsInEitherOrder) {
    RasterStyle nearStyle, farStyle;
    nearStyle.plain = 0x1111;
    farStyle.plain = 0x2222;
    RasterVertex nearTriangle[3] = {{5, 5, 0.5f, 0, 0}, {40, 5, 0.5f, 0, 0}, {5, 40, 0.5f, 0, 0}};
    RasterVertex farTriangle[3] = {{5, 5, 0.25f, 0, 0}, {40, 5, 0.25f, 0, 0}, {5, 40, 0.25f, 0, 0}};
    for (int order = 0; order < 2; ++order) {
        Canvas canvas;
        RasterBounds bounds{kSize, kSize, 0, 0};
        DrawTriangle(canvas.Target(), order ? nearTriangle : farTriangle,
                     order ? nearStyle : farStyle, &bounds);
        DrawTriangle(canvas.Target(), order ? farTriangle : nearTriangle,
                     order ? farStyle : nearStyle, &bounds);
        EXPECT_EQ(canvas.colour[10 * kSize + 10], 0x1111) << "order " << order;
        EXPECT_EQ(bounds.left, 5);
        EXPECT_EQ(bounds.top, 5);
    }
}

} // namespace
