#include "raster.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <type_traits>

#ifndef __SSE2__
#error "the rasterizer needs SSE2; 32-bit x86 compilers take -msse2"
#endif

namespace rmcore {
namespace {

constexpr int64_t kSub = 256; // sub-pixel steps per pixel
constexpr int64_t kHalf = kSub / 2;
// Clipping keeps corners within a guard band a few thousand pixels wide, but
// when it rounds enormous coordinates a corner may land anywhere. Corners are
// held within this many pixels of the origin, so that snapped coordinates
// stay below 2^28 and every product the integer arithmetic forms below 2^62.
constexpr double kFarthest = 1 << 20;

int64_t Snap(float value) {
    double bounded = value;
    if (!(bounded >= -kFarthest))
        bounded = -kFarthest;
    if (!(bounded <= kFarthest))
        bounded = kFarthest;
    return std::lrint(bounded * kSub);
}

int64_t CeilDiv(int64_t n, int64_t d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

int64_t FloorDiv(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// An edge from its upper to its lower end. Both polygons that share an edge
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
    int64_t x = 0, excess = 0, d = 1, stepX = 0, stepExcess = 0;
    EdgeWalk() = default;
    EdgeWalk(const Edge& e, int32_t row) {
        d = kSub * e.dy;
        int64_t n = e.x0 * e.dy + (row * kSub + kHalf - e.y0) * e.dx - kHalf * e.dy;
        x = CeilDiv(n, d);
        excess = x * d - n;
        int64_t step = kSub * e.dx;
        stepX = FloorDiv(step, d);
        stepExcess = step - stepX * d;
    }
    // Without a branch: whether the crossing moves one pixel further is
    // as good as random from row to row.
    void Step() {
        excess -= stepExcess;
        const int64_t carry = excess >> 63; // -1 when the excess went negative
        excess += d & carry;
        x += stepX - carry;
    }
};

int32_t FirstRowAtOrBelow(int64_t y) {
    return int32_t(CeilDiv(y - kHalf, kSub));
}

// One side of a polygon: its corners from the top one to the bottom one. Each
// edge serves the rows whose centres lie from its upper end down to just
// above its lower end, so a level edge serves none.
struct SideWalk {
    SideWalk(const int64_t* x, const int64_t* y) : X(x), Y(y) {}
    const int64_t *X, *Y;
    int corners[kMaxPolygonCorners];
    int count = 0;
    int next = 0;                // the upper corner of the edge after the current one
    int32_t edgeEnd = INT32_MIN; // the first row the current edge does not serve
    EdgeWalk walk{};

    // Rows arrive in order; each is served by the side's next edges in turn.
    void Reach(int32_t row) {
        while (row >= edgeEnd && next + 1 < count) {
            const int a = corners[next], b = corners[next + 1];
            ++next;
            edgeEnd = FirstRowAtOrBelow(Y[b]);
            if (row < edgeEnd)
                walk = EdgeWalk(Edge(X[a], Y[a], X[b], Y[b]), row);
        }
    }
};

struct Gradient {
    double at0, dx, dy; // value at the centre of pixel (0, 0), steps
    float stepX;
    float At(int32_t x, int32_t y) const { return float(at0 + dx * x + dy * y); }
};

// A texel 0x00RRGGBB times the face's light, in the target's layout; a
// covered pixel is never 0.
uint16_t Shade(uint32_t texel, const RasterStyle& style) {
    uint32_t pixel = (((texel >> 16) * style.light[0]) >> (16 - style.bits[0])) << style.shift[0] |
                     ((((texel >> 8) & 255u) * style.light[1]) >> (16 - style.bits[1]))
                         << style.shift[1] |
                     (((texel & 255u) * style.light[2]) >> (16 - style.bits[2])) << style.shift[2];
    return pixel ? uint16_t(pixel) : style.darkest;
}

// The same for eight texels at once, in 16-bit lanes. Channel times light
// stays below 2^16, so 16-bit multiplies are exact. The common 565 layout
// packs with masks alone.
template <bool k565> struct Shader8 {
    __m128i light[3], down[3], up[3], darkest;
    explicit Shader8(const RasterStyle& style) {
        for (int c = 0; c < 3; ++c) {
            light[c] = _mm_set1_epi16(int16_t(style.light[c]));
            down[c] = _mm_cvtsi32_si128(int32_t(16 - style.bits[c]));
            up[c] = _mm_cvtsi32_si128(int32_t(style.shift[c]));
        }
        darkest = _mm_set1_epi16(int16_t(style.darkest));
    }
    // Two groups of four texels 0x00RRGGBB in, eight pixels out.
    __m128i Shade(__m128i first, __m128i second) const {
        const __m128i byte = _mm_set1_epi32(255);
        __m128i r = _mm_packs_epi32(_mm_srli_epi32(first, 16), _mm_srli_epi32(second, 16));
        __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, 8), byte),
                                    _mm_and_si128(_mm_srli_epi32(second, 8), byte));
        __m128i b = _mm_packs_epi32(_mm_and_si128(first, byte), _mm_and_si128(second, byte));
        r = _mm_mullo_epi16(r, light[0]);
        g = _mm_mullo_epi16(g, light[1]);
        b = _mm_mullo_epi16(b, light[2]);
        __m128i pixel;
        if (k565) {
            pixel = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(r, _mm_set1_epi16(int16_t(0xF800))),
                             _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi16(0x07E0))),
                _mm_srli_epi16(b, 11));
        } else {
            pixel = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(_mm_srl_epi16(r, down[0]), up[0]),
                                              _mm_sll_epi16(_mm_srl_epi16(g, down[1]), up[1])),
                                 _mm_sll_epi16(_mm_srl_epi16(b, down[2]), up[2]));
        }
        return _mm_or_si128(pixel,
                            _mm_and_si128(_mm_cmpeq_epi16(pixel, _mm_setzero_si128()), darkest));
    }
};

// Texture coordinates are perspective-correct at every pixel: u/z and v/z
// are divided by 1/z eight pixels at a time in single precision, exact to far
// below a texel since each face's coordinates are moved near zero first (see
// DrawPolygon). Pictures with sides that are not powers of two take the
// plain path, a pixel at a time.
template <bool kTextured, bool kPowerOfTwo, bool k565, bool kPalette>
void FillSpans(const RasterTarget& target, const RasterStyle& style, int32_t rowBegin,
               int32_t rowEnd, SideWalk& leftSide, SideWalk& rightSide, const Gradient& gz,
               const Gradient& gu, const Gradient& gv, RasterBounds* bounds) {
    const uint32_t* const texels = style.texels;
    const uint32_t width = style.width, height = style.height;
    const uint32_t widthBits = kPowerOfTwo ? uint32_t(__builtin_ctz(width)) : 0;
    const Shader8<k565> shader(style);
    const __m128i uMask4 = _mm_set1_epi32(int32_t(width - 1)),
                  vMask4 = _mm_set1_epi32(int32_t(height - 1));
    const __m128i widthBits4 = _mm_cvtsi32_si128(int32_t(widthBits));
    const __m128 laneSteps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), one = _mm_set1_ps(1.0f);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), lanesB = _mm_setr_epi32(4, 5, 6, 7);
    const float dz = gz.stepX, du = gu.stepX, dv = gv.stepX;
    const __m128 dz4 = _mm_set1_ps(4.0f * dz), du4 = _mm_set1_ps(4.0f * du),
                 dv4 = _mm_set1_ps(4.0f * dv);
    const __m128 dzLanes = _mm_mul_ps(_mm_set1_ps(dz), laneSteps),
                 duLanes = _mm_mul_ps(_mm_set1_ps(du), laneSteps),
                 dvLanes = _mm_mul_ps(_mm_set1_ps(dv), laneSteps);
    const uint8_t* const places = style.indices;
    const uint16_t* const palette = style.palette;
    // Pixels outside the face may give any index: the masks keep it in the picture.
    auto pixelAt = [&](float z, float u, float v) {
        float w = 1.0f / z;
        u *= w;
        v *= w;
        uint32_t tx = u >= 0.0f && u < 2e9f ? uint32_t(u) : 0u,
                 ty = v >= 0.0f && v < 2e9f ? uint32_t(v) : 0u;
        if (!kPowerOfTwo)
            return Shade(texels[(ty % height) * width + tx % width], style);
        uint32_t at = (ty & (height - 1)) << widthBits | (tx & (width - 1));
        return kPalette ? palette[places[at]] : Shade(texels[at], style);
    };
    auto indices = [&](__m128 z4, __m128 u4, __m128 v4) {
        // Out of range, the conversion gives 0x80000000: masked, a texel still.
        __m128 w4 = _mm_div_ps(one, z4);
        __m128i tx = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(u4, w4)), uMask4);
        __m128i ty = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(v4, w4)), vMask4);
        return _mm_or_si128(_mm_sll_epi32(ty, widthBits4), tx);
    };
    auto fetch4 = [&](__m128i at) {
        alignas(16) uint32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
        // Read back through memory: moving lanes to integer registers one
        // by one costs more than the store.
        __asm__("" : "+m"(index));
        auto texel = [&](int i) { return _mm_cvtsi32_si128(int32_t(texels[index[i]])); };
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(texel(0), texel(1)),
                                  _mm_unpacklo_epi32(texel(2), texel(3)));
    };
    // Eight shaded texels from a palette. On a face, texel coordinates stay
    // below 2^15 (see RasterStyle), so both halves are narrowed to 16 bits at
    // once and the places are taken from one register; lanes off the face
    // saturate and are masked like any other.
    const __m128i uMask8 = _mm_set1_epi16(int16_t(width - 1)),
                  vMask8 = _mm_set1_epi16(int16_t(height - 1));
    auto look8 = [&](__m128 z4, __m128 u4, __m128 v4, __m128 z4b, __m128 u4b, __m128 v4b) {
        const __m128 w4 = _mm_div_ps(one, z4), w4b = _mm_div_ps(one, z4b);
        auto texelsAlong = [&](__m128 t4, __m128 t4b) {
            return _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(t4, w4)),
                                   _mm_cvttps_epi32(_mm_mul_ps(t4b, w4b)));
        };
        const __m128i tx = _mm_and_si128(texelsAlong(u4, u4b), uMask8);
        const __m128i ty = _mm_and_si128(texelsAlong(v4, v4b), vMask8);
        const __m128i both = _mm_or_si128(_mm_sll_epi16(ty, widthBits4), tx);
        __m128i pixels = _mm_cvtsi32_si128(palette[places[_mm_extract_epi16(both, 0)]]);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 1)]], 1);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 2)]], 2);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 3)]], 3);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 4)]], 4);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 5)]], 5);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 6)]], 6);
        return _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 7)]], 7);
    };
    // Widened locally: stores through `bounds` could alias the buffers.
    RasterBounds drawn = *bounds;
    for (int32_t row = rowBegin; row < rowEnd; ++row) {
        if (row >= leftSide.edgeEnd)
            leftSide.Reach(row);
        if (row >= rightSide.edgeEnd)
            rightSide.Reach(row);
        int32_t left = std::max(int32_t(leftSide.walk.x), target.left);
        int32_t right = std::min(int32_t(rightSide.walk.x), target.right);
        leftSide.walk.Step();
        rightSide.walk.Step();
        if (left >= right)
            continue;
        drawn.left = std::min(drawn.left, left);
        drawn.right = std::max(drawn.right, right);
        drawn.top = std::min(drawn.top, row);
        drawn.bottom = row + 1;

        float z = gz.At(left, row);
        uint16_t* colour = target.colour + size_t(row) * target.stride;
        float* depth = target.depth + size_t(row) * target.stride;
        if (!kTextured) {
            for (int32_t x = left; x < right; ++x, z += dz)
                if (z > depth[x]) {
                    depth[x] = z;
                    colour[x] = style.plain;
                }
            continue;
        }

        float u = gu.At(left, row), v = gv.At(left, row);
        int32_t x = left;
        if (kPowerOfTwo) {
            __m128 z4 = _mm_add_ps(_mm_set1_ps(z), dzLanes);
            __m128 u4 = _mm_add_ps(_mm_set1_ps(u), duLanes);
            __m128 v4 = _mm_add_ps(_mm_set1_ps(v), dvLanes);
            // A group may reach past the span, inside the buffer's line; the
            // pixels beyond the span are written back as they were.
            const int32_t groupsEnd = std::min(right, int32_t(target.stride) - 7);
            for (; x < groupsEnd; x += 8) {
                const __m128 z4b = _mm_add_ps(z4, dz4);
                const __m128 old = _mm_loadu_ps(depth + x), oldB = _mm_loadu_ps(depth + x + 4);
                __m128 nearer = _mm_cmpgt_ps(z4, old), nearerB = _mm_cmpgt_ps(z4b, oldB);
                if (right - x < 8) {
                    __m128i left4 = _mm_set1_epi32(right - x);
                    nearer = _mm_and_ps(nearer, _mm_castsi128_ps(_mm_cmpgt_epi32(left4, lanes)));
                    nearerB = _mm_and_ps(nearerB, _mm_castsi128_ps(_mm_cmpgt_epi32(left4, lanesB)));
                }
                const __m128 u4b = _mm_add_ps(u4, du4), v4b = _mm_add_ps(v4, dv4);
                // Hidden groups skip the divisions and texel reads; whole
                // groups in front need no merge with what was there.
                const int shown = _mm_movemask_ps(nearer) | _mm_movemask_ps(nearerB) << 4;
                if (shown) {
                    const __m128i pixels = kPalette ? look8(z4, u4, v4, z4b, u4b, v4b)
                                                    : shader.Shade(fetch4(indices(z4, u4, v4)),
                                                                   fetch4(indices(z4b, u4b, v4b)));
                    auto* out = reinterpret_cast<__m128i*>(colour + x);
                    if (shown == 255) {
                        _mm_storeu_ps(depth + x, z4);
                        _mm_storeu_ps(depth + x + 4, z4b);
                        _mm_storeu_si128(out, pixels);
                    } else {
                        _mm_storeu_ps(depth + x, _mm_or_ps(_mm_and_ps(nearer, z4),
                                                           _mm_andnot_ps(nearer, old)));
                        _mm_storeu_ps(depth + x + 4, _mm_or_ps(_mm_and_ps(nearerB, z4b),
                                                               _mm_andnot_ps(nearerB, oldB)));
                        const __m128i keep =
                            _mm_packs_epi32(_mm_castps_si128(nearer), _mm_castps_si128(nearerB));
                        _mm_storeu_si128(
                            out, _mm_or_si128(_mm_and_si128(keep, pixels),
                                              _mm_andnot_si128(keep, _mm_loadu_si128(out))));
                    }
                }
                z4 = _mm_add_ps(z4b, dz4);
                u4 = _mm_add_ps(u4b, du4);
                v4 = _mm_add_ps(v4b, dv4);
            }
            if (x >= right)
                continue;
            z = _mm_cvtss_f32(z4);
            u = _mm_cvtss_f32(u4);
            v = _mm_cvtss_f32(v4);
        }
        for (; x < right; ++x, z += dz, u += du, v += dv) {
            if (!(z > depth[x]))
                continue;
            depth[x] = z;
            colour[x] = pixelAt(z, u, v);
        }
    }
    bounds->left = std::min(bounds->left, drawn.left);
    bounds->right = std::max(bounds->right, drawn.right);
    bounds->top = std::min(bounds->top, drawn.top);
    bounds->bottom = std::max(bounds->bottom, drawn.bottom);
}

// Whether the snapped corners make a convex polygon running clockwise on
// screen, or one without area: no turn bends the other way, and the corners go
// down from the top one to the bottom one and back up again, each side once.
bool IsConvex(const int64_t* X, const int64_t* Y, int count, int top, int bottom) {
    for (int i = 0; i < count; ++i) {
        const int b = (i + 1) % count, c = (i + 2) % count;
        if ((X[b] - X[i]) * (Y[c] - Y[b]) - (Y[b] - Y[i]) * (X[c] - X[b]) < 0)
            return false;
    }
    for (int i = top; i != bottom; i = (i + 1) % count)
        if (Y[(i + 1) % count] < Y[i])
            return false;
    for (int i = bottom; i != top; i = (i + 1) % count)
        if (Y[(i + 1) % count] > Y[i])
            return false;
    return true;
}

} // namespace

void DrawPolygon(const RasterTarget& target, const RasterVertex* v, int count,
                 const RasterStyle& style, RasterBounds* bounds) {
    if (count < 3 || count > kMaxPolygonCorners)
        return;
    int64_t X[kMaxPolygonCorners], Y[kMaxPolygonCorners];
    int top = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        X[i] = Snap(v[i].x);
        Y[i] = Snap(v[i].y);
        top = Y[i] < Y[top] ? i : top;
        bottom = Y[i] > Y[bottom] ? i : bottom;
    }
    if (!IsConvex(X, Y, count, top, bottom)) {
        // A triangle that is not convex runs the other way round.
        if (count > 3)
            for (int i = 1; i + 1 < count; ++i) {
                const RasterVertex fan[3] = {v[0], v[i], v[i + 1]};
                DrawPolygon(target, fan, 3, style, bounds);
            }
        return;
    }

    // Clockwise with y downwards: the right side runs forwards from the top
    // corner, the left side backwards.
    SideWalk leftSide(X, Y), rightSide(X, Y);
    for (int i = top;; i = (i + 1) % count) {
        rightSide.corners[rightSide.count++] = i;
        if (i == bottom)
            break;
    }
    for (int i = top;; i = (i + count - 1) % count) {
        leftSide.corners[leftSide.count++] = i;
        if (i == bottom)
            break;
    }
    int32_t rowBegin = std::max(FirstRowAtOrBelow(Y[top]), target.top);
    int32_t rowEnd = std::min(FirstRowAtOrBelow(Y[bottom]), target.bottom);
    if (rowBegin >= rowEnd)
        return;

    // The attribute planes run through the three corners that span the most
    // area: after clipping, neighbouring corners may lie very close.
    int p0 = 0, p1 = 1, p2 = 2;
    int64_t widest = 0;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            for (int k = j + 1; k < count; ++k) {
                int64_t twice = (X[j] - X[i]) * (Y[k] - Y[i]) - (Y[j] - Y[i]) * (X[k] - X[i]);
                if (twice > widest) {
                    widest = twice;
                    p0 = i;
                    p1 = j;
                    p2 = k;
                }
            }
    if (widest == 0)
        return;
    // Attribute planes over the snapped corners, evaluated at pixel centres.
    double x0 = double(X[p0]) / kSub, y0 = double(Y[p0]) / kSub;
    double dx1 = double(X[p1] - X[p0]) / kSub, dy1 = double(Y[p1] - Y[p0]) / kSub;
    double dx2 = double(X[p2] - X[p0]) / kSub, dy2 = double(Y[p2] - Y[p0]) / kSub;
    double det = dx1 * dy2 - dy1 * dx2;
    auto plane = [&](double a0, double a1, double a2) {
        double da1 = a1 - a0, da2 = a2 - a0;
        double gx = (da1 * dy2 - da2 * dy1) / det, gy = (da2 * dx1 - da1 * dx2) / det;
        double at0 = a0 + gx * (0.5 - x0) + gy * (0.5 - y0);
        return Gradient{at0, gx, gy, float(gx)};
    };
    Gradient gz = plane(v[p0].invZ, v[p1].invZ, v[p2].invZ);
    // Texture coordinates in texels rather than in pictures, less whole
    // pictures so that the face's smallest coordinate lies in the first
    // picture: the face's coordinates keep the most precision a float has.
    auto texelPlane = [&](float RasterVertex::*overZ, uint32_t side) {
        if (side == 0)
            return Gradient{0.0, 0.0, 0.0, 0.0f};
        double size = side, least = HUGE_VAL;
        for (int i = 0; i < count; ++i)
            least = std::min(least, double(v[i].*overZ) * size / v[i].invZ);
        double offset = std::isfinite(least) ? std::floor(least / size) * size : 0.0;
        auto value = [&](int i) { return double(v[i].*overZ) * size - offset * v[i].invZ; };
        return plane(value(p0), value(p1), value(p2));
    };
    Gradient gu = texelPlane(&RasterVertex::uOverZ, style.width);
    Gradient gv = texelPlane(&RasterVertex::vOverZ, style.height);

    bool powerOfTwo =
        style.texels && !(style.width & (style.width - 1)) && !(style.height & (style.height - 1));
    bool is565 = style.shift[0] == 11 && style.bits[0] == 5 && style.shift[1] == 5 &&
                 style.bits[1] == 6 && style.shift[2] == 0 && style.bits[2] == 5;
    auto fill = [&](auto textured, auto pow2, auto layout565, auto palette) {
        FillSpans<decltype(textured)::value, decltype(pow2)::value, decltype(layout565)::value,
                  decltype(palette)::value>(target, style, rowBegin, rowEnd, leftSide, rightSide,
                                            gz, gu, gv, bounds);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (!style.texels)
        fill(No(), No(), No(), No());
    else if (powerOfTwo && style.indices && style.palette && style.width <= 256 &&
             style.height <= 256)
        fill(Yes(), Yes(), No(), Yes());
    else if (powerOfTwo && is565)
        fill(Yes(), Yes(), Yes(), No());
    else if (powerOfTwo)
        fill(Yes(), Yes(), No(), No());
    else
        fill(Yes(), No(), No(), No());
}

void ShadeColours(const uint32_t* colours, uint32_t count, const RasterStyle& style,
                  uint16_t* pixels) {
    for (uint32_t i = 0; i < count; ++i)
        pixels[i] = Shade(colours[i], style);
}

} // namespace rmcore
