#include "raster.h"

#include <algorithm>
#include <cmath>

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

// A polygon's corners on the sub-pixel grid, and which are the top and the
// bottom one.
struct SnappedCorners {
    int64_t x[kMaxPolygonCorners], y[kMaxPolygonCorners];
    int count = 0, top = 0, bottom = 0;
};

SnappedCorners SnapCorners(const RasterVertex* v, int count) {
    SnappedCorners c;
    c.count = count;
    for (int i = 0; i < count; ++i) {
        c.x[i] = Snap(v[i].x);
        c.y[i] = Snap(v[i].y);
        c.top = c.y[i] < c.y[c.top] ? i : c.top;
        c.bottom = c.y[i] > c.y[c.bottom] ? i : c.bottom;
    }
    return c;
}

// One side of a polygon: its corners from the top one to the bottom one,
// `turn` places on each time (1 forwards, count - 1 backwards). Each edge
// serves the rows whose centres lie from its upper end down to just above its
// lower end, so a level edge serves none.
struct SideWalk {
    SideWalk(const SnappedCorners& polygon, int turn) : X(polygon.x), Y(polygon.y) {
        for (int i = polygon.top;; i = (i + turn) % polygon.count) {
            corners[count++] = i;
            if (i == polygon.bottom)
                break;
        }
    }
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

// The two sides of a convex polygon and the rows between them that lie in the
// target.
struct Sides {
    SideWalk left, right;
    int32_t rowBegin, rowEnd;
};

// Clockwise with y downwards: the right side runs forwards from the top
// corner, the left side backwards.
Sides TraceSides(const SnappedCorners& c, const RasterTarget& target) {
    return {SideWalk(c, c.count - 1), SideWalk(c, 1),
            std::max(FirstRowAtOrBelow(c.y[c.top]), target.top),
            std::min(FirstRowAtOrBelow(c.y[c.bottom]), target.bottom)};
}

struct Gradient {
    double at0, dx, dy; // value at the centre of pixel (0, 0), steps
    float stepX;
    float At(int32_t x, int32_t y) const { return float(at0 + dx * x + dy * y); }
};

// The planes of 1/z and of the texel coordinates over z across a polygon.
struct AttributePlanes {
    Gradient z, u, v;
};

// The three corners that span the most area: after clipping, neighbouring
// corners may lie very close. An area of 0 when no three span any.
struct WidestCorners {
    int p0 = 0, p1 = 1, p2 = 2;
    int64_t twiceArea = 0;
};

WidestCorners FindWidestCorners(const SnappedCorners& c) {
    WidestCorners widest;
    for (int i = 0; i < c.count; ++i)
        for (int j = i + 1; j < c.count; ++j)
            for (int k = j + 1; k < c.count; ++k) {
                const int64_t twice =
                    (c.x[j] - c.x[i]) * (c.y[k] - c.y[i]) - (c.y[j] - c.y[i]) * (c.x[k] - c.x[i]);
                if (twice > widest.twiceArea)
                    widest = {i, j, k, twice};
            }
    return widest;
}

// Planes through three snapped corners, evaluated at pixel centres.
class PlaneFit {
  public:
    PlaneFit(const SnappedCorners& c, const WidestCorners& w)
        : p0(w.p0), p1(w.p1), p2(w.p2), x0(double(c.x[p0]) / kSub), y0(double(c.y[p0]) / kSub),
          dx1(double(c.x[p1] - c.x[p0]) / kSub), dy1(double(c.y[p1] - c.y[p0]) / kSub),
          dx2(double(c.x[p2] - c.x[p0]) / kSub), dy2(double(c.y[p2] - c.y[p0]) / kSub),
          det(dx1 * dy2 - dy1 * dx2) {}

    // The plane through the values `at(i)` of the three corners i.
    template <typename Value> Gradient Through(const Value& at) const {
        const double a0 = at(p0), da1 = at(p1) - a0, da2 = at(p2) - a0;
        const double gx = (da1 * dy2 - da2 * dy1) / det, gy = (da2 * dx1 - da1 * dx2) / det;
        const double at0 = a0 + gx * (0.5 - x0) + gy * (0.5 - y0);
        return Gradient{at0, gx, gy, float(gx)};
    }

  private:
    const int p0, p1, p2;
    const double x0, y0, dx1, dy1, dx2, dy2, det;
};

// Texture coordinates in texels rather than in pictures, less whole pictures
// so that the face's smallest coordinate lies in the first picture: the
// face's coordinates keep the most precision a float has.
Gradient FitTexelPlane(const PlaneFit& fit, const RasterVertex* v, int count,
                       float RasterVertex::*overZ, uint32_t side) {
    if (side == 0)
        return Gradient{0.0, 0.0, 0.0, 0.0f};
    double size = side, least = HUGE_VAL;
    for (int i = 0; i < count; ++i)
        least = std::min(least, double(v[i].*overZ) * size / v[i].invZ);
    const double offset = std::isfinite(least) ? std::floor(least / size) * size : 0.0;
    return fit.Through([&](int i) { return double(v[i].*overZ) * size - offset * v[i].invZ; });
}

AttributePlanes FitPlanes(const SnappedCorners& c, const WidestCorners& widest,
                          const RasterVertex* v, const RasterStyle& style) {
    const PlaneFit fit(c, widest);
    return {fit.Through([&](int i) { return double(v[i].invZ); }),
            FitTexelPlane(fit, v, c.count, &RasterVertex::uOverZ, style.width),
            FitTexelPlane(fit, v, c.count, &RasterVertex::vOverZ, style.height)};
}

// Steps of 1/z and of the texel coordinates over z along a row: per pixel,
// per group of four, and from each lane of a group to the next.
struct RowSteps {
    float dz, du, dv;
    __m128 dz4, du4, dv4, dzLanes, duLanes, dvLanes;
    explicit RowSteps(const AttributePlanes& planes)
        : dz(planes.z.stepX), du(planes.u.stepX), dv(planes.v.stepX) {
        const __m128 laneSteps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
        dz4 = _mm_set1_ps(4.0f * dz);
        du4 = _mm_set1_ps(4.0f * du);
        dv4 = _mm_set1_ps(4.0f * dv);
        dzLanes = _mm_mul_ps(_mm_set1_ps(dz), laneSteps);
        duLanes = _mm_mul_ps(_mm_set1_ps(du), laneSteps);
        dvLanes = _mm_mul_ps(_mm_set1_ps(dv), laneSteps);
    }
};

// Walks the rows between the two sides and hands each span of pixels
// inside the target, with its row's colour and depth lines, to `fill`.
template <typename SpanFill>
void WalkSpans(const RasterTarget& target, Sides* sides, RasterBounds* bounds,
               const SpanFill& fill) {
    SideWalk &leftSide = sides->left, &rightSide = sides->right;
    const int32_t rowEnd = sides->rowEnd;
    // Widened locally: stores through `bounds` could alias the buffers.
    RasterBounds drawn = *bounds;
    for (int32_t row = sides->rowBegin; row < rowEnd; ++row) {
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
        fill(row, left, right, target.colour + size_t(row) * target.stride,
             target.depth + size_t(row) * target.stride);
    }
    bounds->left = std::min(bounds->left, drawn.left);
    bounds->right = std::max(bounds->right, drawn.right);
    bounds->top = std::min(bounds->top, drawn.top);
    bounds->bottom = std::max(bounds->bottom, drawn.bottom);
}

// The spans of an untextured face: one pixel throughout.
class PlainSpans {
  public:
    PlainSpans(const RasterStyle& style, const AttributePlanes& planes)
        : pixel(style.plain), dz(planes.z.stepX), gz(planes.z) {}

    void operator()(int32_t row, int32_t left, int32_t right, uint16_t* colour,
                    float* depth) const {
        float z = gz.At(left, row);
        for (int32_t x = left; x < right; ++x, z += dz)
            if (z > depth[x]) {
                depth[x] = z;
                colour[x] = pixel;
            }
    }

  private:
    const uint16_t pixel;
    const float dz;
    const Gradient& gz;
};

// The spans of a textured face, eight pixels at a time where the sampler
// has an eight-wide form, the rest one at a time. Depth first: a group of
// eight that lies wholly behind what is drawn skips the sampler; one wholly
// in front is stored without merging.
template <Sampling kSampling> class TexturedSpans {
  public:
    TexturedSpans(const RasterStyle& style, const AttributePlanes& planes, uint32_t stride)
        : sampler(style), steps(planes), gz(planes.z), gu(planes.u), gv(planes.v),
          groupsEnd(int32_t(stride) - 7) {}

    void operator()(int32_t row, int32_t left, int32_t right, uint16_t* colour,
                    float* depth) const {
        float z = gz.At(left, row), u = gu.At(left, row), v = gv.At(left, row);
        int32_t x = left;
        if constexpr (Sampler<kSampling>::kEightWide) {
            x = FillGroups(x, right, &z, &u, &v, colour, depth);
            if (x >= right)
                return;
        }
        for (; x < right; ++x, z += steps.dz, u += steps.du, v += steps.dv) {
            if (!(z > depth[x]))
                continue;
            depth[x] = z;
            colour[x] = sampler.At(z, u, v);
        }
    }

  private:
    // Groups of eight from `x` on; returns where they stopped, with the
    // values there.
    int32_t FillGroups(int32_t x, int32_t right, float* z, float* u, float* v, uint16_t* colour,
                       float* depth) const {
        const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), lanesB = _mm_setr_epi32(4, 5, 6, 7);
        __m128 z4 = _mm_add_ps(_mm_set1_ps(*z), steps.dzLanes);
        __m128 u4 = _mm_add_ps(_mm_set1_ps(*u), steps.duLanes);
        __m128 v4 = _mm_add_ps(_mm_set1_ps(*v), steps.dvLanes);
        // A group may reach past the span, inside the buffer's line; the
        // pixels beyond the span are written back as they were.
        const int32_t end = std::min(right, groupsEnd);
        for (; x < end; x += 8) {
            const __m128 z4b = _mm_add_ps(z4, steps.dz4);
            const __m128 old = _mm_loadu_ps(depth + x), oldB = _mm_loadu_ps(depth + x + 4);
            __m128 nearer = _mm_cmpgt_ps(z4, old), nearerB = _mm_cmpgt_ps(z4b, oldB);
            if (right - x < 8) {
                __m128i left4 = _mm_set1_epi32(right - x);
                nearer = _mm_and_ps(nearer, _mm_castsi128_ps(_mm_cmpgt_epi32(left4, lanes)));
                nearerB = _mm_and_ps(nearerB, _mm_castsi128_ps(_mm_cmpgt_epi32(left4, lanesB)));
            }
            const __m128 u4b = _mm_add_ps(u4, steps.du4), v4b = _mm_add_ps(v4, steps.dv4);
            const int shown = _mm_movemask_ps(nearer) | _mm_movemask_ps(nearerB) << 4;
            if (shown) {
                const __m128i pixels = sampler.At8(z4, u4, v4, z4b, u4b, v4b);
                auto* out = reinterpret_cast<__m128i*>(colour + x);
                if (shown == 255) {
                    _mm_storeu_ps(depth + x, z4);
                    _mm_storeu_ps(depth + x + 4, z4b);
                    _mm_storeu_si128(out, pixels);
                } else {
                    _mm_storeu_ps(depth + x,
                                  _mm_or_ps(_mm_and_ps(nearer, z4), _mm_andnot_ps(nearer, old)));
                    _mm_storeu_ps(depth + x + 4, _mm_or_ps(_mm_and_ps(nearerB, z4b),
                                                           _mm_andnot_ps(nearerB, oldB)));
                    const __m128i keep =
                        _mm_packs_epi32(_mm_castps_si128(nearer), _mm_castps_si128(nearerB));
                    _mm_storeu_si128(out,
                                     _mm_or_si128(_mm_and_si128(keep, pixels),
                                                  _mm_andnot_si128(keep, _mm_loadu_si128(out))));
                }
            }
            z4 = _mm_add_ps(z4b, steps.dz4);
            u4 = _mm_add_ps(u4b, steps.du4);
            v4 = _mm_add_ps(v4b, steps.dv4);
        }
        *z = _mm_cvtss_f32(z4);
        *u = _mm_cvtss_f32(u4);
        *v = _mm_cvtss_f32(v4);
        return x;
    }

    const Sampler<kSampling> sampler;
    const RowSteps steps;
    const Gradient &gz, &gu, &gv;
    const int32_t groupsEnd; // groups start before this column
};

// Whether the snapped corners make a convex polygon running clockwise on
// screen, or one without area: no turn bends the other way, and the corners go
// down from the top one to the bottom one and back up again, each side once.
bool IsConvex(const SnappedCorners& corners) {
    const int64_t *X = corners.x, *Y = corners.y;
    const int count = corners.count, top = corners.top, bottom = corners.bottom;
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

// Fills the rows between the sides with the filler the face's style asks for:
// one pixel throughout, or the sampler for its way of reading texels. Kept out
// of line: inlined into DrawPolygon, the span loops lost registers to the
// corners' set-up (GCC 12: three more instructions per group of eight pixels,
// 2% slower).
[[gnu::noinline]] void FillSpans(const RasterTarget& target, Sides* sides,
                                 const AttributePlanes& planes, const RasterStyle& style,
                                 RasterBounds* bounds) {
    auto walk = [&](const auto& fill) { WalkSpans(target, sides, bounds, fill); };
    if (!style.texels)
        return walk(PlainSpans(style, planes));
    switch (SamplingOf(style)) {
    case Sampling::kPalette:
        return walk(TexturedSpans<Sampling::kPalette>(style, planes, target.stride));
    case Sampling::kDirect565:
        return walk(TexturedSpans<Sampling::kDirect565>(style, planes, target.stride));
    case Sampling::kDirect:
        return walk(TexturedSpans<Sampling::kDirect>(style, planes, target.stride));
    case Sampling::kAnySize:
        return walk(TexturedSpans<Sampling::kAnySize>(style, planes, target.stride));
    }
}

} // namespace

void DrawPolygon(const RasterTarget& target, const RasterVertex* v, int count,
                 const RasterStyle& style, RasterBounds* bounds) {
    if (count < 3 || count > kMaxPolygonCorners)
        return;
    const SnappedCorners corners = SnapCorners(v, count);
    if (!IsConvex(corners)) {
        // A triangle that is not convex runs the other way round.
        if (count > 3)
            for (int i = 1; i + 1 < count; ++i) {
                const RasterVertex fan[3] = {v[0], v[i], v[i + 1]};
                DrawPolygon(target, fan, 3, style, bounds);
            }
        return;
    }
    Sides sides = TraceSides(corners, target);
    if (sides.rowBegin >= sides.rowEnd)
        return;
    const WidestCorners widest = FindWidestCorners(corners);
    if (widest.twiceArea == 0)
        return;
    FillSpans(target, &sides, FitPlanes(corners, widest, v, style), style, bounds);
}
} // namespace rmcore
