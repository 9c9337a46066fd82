#include "raster.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace rmcore {
namespace {

constexpr int64_t kSub = 256; // sub-pixel steps per pixel
constexpr int64_t kHalf = kSub / 2;

int64_t CeilDiv(int64_t n, int64_t d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

int64_t FloorDiv(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// An edge from its upper to its lower end. Both triangles that share an edge
// see it the same way round, so they find the same crossing on every row.
// The crossing is stepped from row to row in exact integers: the first pixel
// whose centre lies at or right of the edge is ceil(n / d), n growing by a
// fixed step per row.
struct Edge {
    int64_t x0, y0, dx, dy;
    Edge(int64_t ax, int64_t ay, int64_t bx, int64_t by)
        : x0(ax), y0(ay), dx(bx - ax), dy(by - ay) {}
};

struct EdgeWalk {
    int64_t x, excess, d, stepX, stepExcess;
    EdgeWalk(const Edge& e, int32_t row) {
        d = kSub * e.dy;
        int64_t n = e.x0 * e.dy + (row * kSub + kHalf - e.y0) * e.dx - kHalf * e.dy;
        x = CeilDiv(n, d);
        excess = x * d - n;
        int64_t step = kSub * e.dx;
        stepX = FloorDiv(step, d);
        stepExcess = step - stepX * d;
    }
    void Step() {
        x += stepX;
        excess -= stepExcess;
        if (excess < 0) {
            excess += d;
            ++x;
        }
    }
};

int32_t FirstRowAtOrBelow(int64_t y) {
    return int32_t(CeilDiv(y - kHalf, kSub));
}

struct Gradient {
    double at0, dx, dy; // value at the centre of pixel (0, 0), steps
    float stepX;
    float At(int32_t x, int32_t y) const { return float(at0 + dx * x + dy * y); }
};

// Pixel layouts: 565 packs with masks alone; others with shifts.
template <bool k565> uint32_t Pack(uint32_t texel, const RasterStyle& style) {
    uint32_t r = ((texel >> 16) & 255u) * style.light[0];
    uint32_t g = ((texel >> 8) & 255u) * style.light[1];
    uint32_t b = (texel & 255u) * style.light[2];
    if (k565)
        return (r & 0xF800u) | ((g >> 5) & 0x07E0u) | (b >> 11);
    return (r >> (16 - style.bits[0])) << style.shift[0] |
           (g >> (16 - style.bits[1])) << style.shift[1] |
           (b >> (16 - style.bits[2])) << style.shift[2];
}

template <bool kTextured, bool kPowerOfTwo, bool k565>
void FillSpans(const RasterTarget& target, const RasterStyle& style, int32_t rowBegin,
               int32_t rowEnd, int32_t rowSplit, const Edge& longEdge, const Edge& upper,
               const Edge& lower, bool longOnLeft, const Gradient& gz, const Gradient& gu,
               const Gradient& gv, RasterBounds* bounds) {
    const uint32_t wMask = style.width - 1, hMask = style.height - 1;
    const float fw = float(style.width), fh = float(style.height);
    EdgeWalk longWalk(longEdge, rowBegin);
    EdgeWalk shortWalk(rowBegin < rowSplit ? upper : lower, rowBegin);
    for (int32_t row = rowBegin; row < rowEnd; ++row) {
        if (row == rowSplit && row != rowBegin)
            shortWalk = EdgeWalk(lower, row);
        int32_t a = int32_t(longWalk.x), b = int32_t(shortWalk.x);
        longWalk.Step();
        shortWalk.Step();
        int32_t left = longOnLeft ? a : b, right = longOnLeft ? b : a;
        left = std::max(left, target.left);
        right = std::min(right, target.right);
        if (left >= right)
            continue;
        bounds->left = std::min(bounds->left, left);
        bounds->right = std::max(bounds->right, right);
        bounds->top = std::min(bounds->top, row);
        bounds->bottom = std::max(bounds->bottom, row + 1);

        float z = gz.At(left, row), u = gu.At(left, row), v = gv.At(left, row);
        uint16_t* colour = target.colour + size_t(row) * target.stride;
        float* depth = target.depth + size_t(row) * target.stride;
        for (int32_t x = left; x < right; ++x, z += gz.stepX, u += gu.stepX, v += gv.stepX) {
            if (!(z > depth[x]))
                continue;
            depth[x] = z;
            if (!kTextured) {
                colour[x] = style.plain;
                continue;
            }
            // Coordinates are kept positive (see the mesh), so truncation floors.
            float w = 1.0f / z;
            uint32_t tx = uint32_t(u * w * fw), ty = uint32_t(v * w * fh);
            uint32_t texel;
            if (kPowerOfTwo) {
                tx &= wMask;
                ty &= hMask;
                texel = style.texels[((ty >> 2) * style.width + (tx >> 2) * 4) * 4 + (ty & 3) * 4 +
                                     (tx & 3)];
            }
            else
                texel = style.texels[(ty % style.height) * style.width + tx % style.width];
            uint32_t pixel = Pack<k565>(texel, style);
            colour[x] = pixel ? uint16_t(pixel) : style.darkest;
        }
    }
}

} // namespace

void DrawTriangle(const RasterTarget& target, const RasterVertex v[3], const RasterStyle& style,
                  RasterBounds* bounds) {
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::lrint(double(v[i].x) * kSub);
        Y[i] = std::lrint(double(v[i].y) * kSub);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area <= 0)
        return;

    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return Y[a] < Y[b]; });
    int top = order[0], mid = order[1], bottom = order[2];
    Edge longEdge(X[top], Y[top], X[bottom], Y[bottom]);
    Edge upper(X[top], Y[top], X[mid], Y[mid]);
    Edge lower(X[mid], Y[mid], X[bottom], Y[bottom]);
    // Which side of the long edge the middle corner lies on.
    int64_t side = (X[bottom] - X[top]) * (Y[mid] - Y[top]) - (Y[bottom] - Y[top]) * (X[mid] - X[top]);
    bool longOnLeft = side < 0;

    int32_t rowBegin = std::max(FirstRowAtOrBelow(Y[top]), target.top);
    int32_t rowSplit = FirstRowAtOrBelow(Y[mid]);
    int32_t rowEnd = std::min(FirstRowAtOrBelow(Y[bottom]), target.bottom);
    if (rowBegin >= rowEnd)
        return;

    // Attribute planes over the snapped corners, evaluated at pixel centres.
    double x0 = double(X[0]) / kSub, y0 = double(Y[0]) / kSub;
    double dx1 = double(X[1] - X[0]) / kSub, dy1 = double(Y[1] - Y[0]) / kSub;
    double dx2 = double(X[2] - X[0]) / kSub, dy2 = double(Y[2] - Y[0]) / kSub;
    double det = dx1 * dy2 - dy1 * dx2;
    auto plane = [&](float a0, float a1, float a2) {
        double da1 = double(a1) - a0, da2 = double(a2) - a0;
        double gx = (da1 * dy2 - da2 * dy1) / det, gy = (da2 * dx1 - da1 * dx2) / det;
        double at0 = a0 + gx * (0.5 - x0) + gy * (0.5 - y0);
        return Gradient{at0, gx, gy, float(gx)};
    };
    Gradient gz = plane(v[0].invZ, v[1].invZ, v[2].invZ);
    Gradient gu = plane(v[0].uOverZ, v[1].uOverZ, v[2].uOverZ);
    Gradient gv = plane(v[0].vOverZ, v[1].vOverZ, v[2].vOverZ);

    bool powerOfTwo = style.texels && style.blocked;
    bool is565 = style.shift[0] == 11 && style.bits[0] == 5 && style.shift[1] == 5 &&
                 style.bits[1] == 6 && style.shift[2] == 0 && style.bits[2] == 5;
    auto fill = [&](auto textured, auto pow2, auto layout565) {
        FillSpans<decltype(textured)::value, decltype(pow2)::value, decltype(layout565)::value>(
            target, style, rowBegin, rowEnd, rowSplit, longEdge, upper, lower, longOnLeft, gz, gu,
            gv, bounds);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (!style.texels)
        fill(No(), No(), No());
    else if (powerOfTwo && is565)
        fill(Yes(), Yes(), Yes());
    else if (powerOfTwo)
        fill(Yes(), Yes(), No());
    else if (is565)
        fill(Yes(), No(), Yes());
    else
        fill(Yes(), No(), No());
}

} // namespace rmcore
