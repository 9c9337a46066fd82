#include "emblem_shape.h"

#include <cmath>
#include <cstddef>

namespace {

// The emblem is mirror-symmetric about this vertical line; the turning axis
// of the mesh (x = 0) lies a little to its left, as the picture's projection
// places it.
constexpr double kCentreX = 0.218;
// Height of the plate's middle line and of the crossing of each bar pair.
constexpr double kBandY = -0.06;

constexpr double kFrontFaceZ = 0.5, kFrontWallZ = 0.375, kFrontInset = 0.16;
constexpr double kBarFaceZ = 0.37, kBarWallZ = 0.27, kBarInset = 0.12;

std::vector<Vec2> Shifted(std::vector<Vec2> points) {
    for (Vec2& p : points)
        p.x += kCentreX;
    return points;
}

// Two bars crossing at (centreX, kBandY), each a parallelogram with
// horizontal ends `halfHeight` above and below the crossing; `slope` is the
// horizontal run per unit of height, `width` the bars' horizontal width.
// The union is one twelve-cornered outline with four inner notches.
std::vector<Vec2> CrossedBars(double centreX, double halfHeight, double slope, double width) {
    const double c = centreX, y = kBandY, h = halfHeight, w = width / 2, run = slope * h;
    const double notch = w / slope;
    return {
        {c + run - w, y - h}, {c + run + w, y - h}, {c + w, y},           {c + run + w, y + h},
        {c + run - w, y + h}, {c, y + notch},       {c - run + w, y + h}, {c - run - w, y + h},
        {c - w, y},           {c - run - w, y - h}, {c - run + w, y - h}, {c, y - notch},
    };
}

std::vector<EmblemPart> MakeParts() {
    // Crossing points of the two bar pairs, and where their inner arms meet.
    const double pairOffset = 1.43, barHalfHeight = 3.5, barSlope = 2.6 / 3.5, barWidth = 0.9;
    // Plate: a band with straight middle, flaring into a triangular wing at
    // each end.
    const double plateHalfWidth = 3.35, plateHalfHeight = 0.85;
    const double wingHalfWidth = 5.5475, wingHalfHeight = 1.75;

    std::vector<EmblemPart> parts;
    parts.push_back({"left bars",
                     Shifted(CrossedBars(-pairOffset, barHalfHeight, barSlope, barWidth)),
                     kBarFaceZ, kBarWallZ, kBarInset, EmblemFinish::Dark});
    parts.push_back({"right bars",
                     Shifted(CrossedBars(pairOffset, barHalfHeight, barSlope, barWidth)), kBarFaceZ,
                     kBarWallZ, kBarInset, EmblemFinish::Dark});
    parts.push_back({"plate",
                     Shifted({{-wingHalfWidth, kBandY - wingHalfHeight},
                              {-plateHalfWidth, kBandY - plateHalfHeight},
                              {plateHalfWidth, kBandY - plateHalfHeight},
                              {wingHalfWidth, kBandY - wingHalfHeight},
                              {wingHalfWidth, kBandY + wingHalfHeight},
                              {plateHalfWidth, kBandY + plateHalfHeight},
                              {-plateHalfWidth, kBandY + plateHalfHeight},
                              {-wingHalfWidth, kBandY + wingHalfHeight}}),
                     kFrontFaceZ, kFrontWallZ, kFrontInset, EmblemFinish::Polished});
    parts.push_back({"triangle", Shifted({{-2.4, 3.79}, {2.4, 3.79}, {0.0, 7.15}}), kFrontFaceZ,
                     kFrontWallZ, kFrontInset, EmblemFinish::Polished});
    parts.push_back({"bottom bar",
                     Shifted({{-4.6, -4.26},
                              {-4.0, -4.66},
                              {4.0, -4.66},
                              {4.6, -4.26},
                              {4.0, -3.86},
                              {-4.0, -3.86}}),
                     kFrontFaceZ, kFrontWallZ, kFrontInset, EmblemFinish::Polished});
    return parts;
}

} // namespace

const std::vector<EmblemPart>& EmblemParts() {
    static const std::vector<EmblemPart> parts = MakeParts();
    return parts;
}

std::vector<Vec2> InsetOutline(const std::vector<Vec2>& outline, double distance) {
    const size_t n = outline.size();
    std::vector<Vec2> inset(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2& prev = outline[(i + n - 1) % n];
        const Vec2& here = outline[i];
        const Vec2& next = outline[(i + 1) % n];
        // Inward normals of the edges into and out of this corner (the
        // outline runs counter-clockwise, so inward is to the left).
        double ax = here.x - prev.x, ay = here.y - prev.y;
        double bx = next.x - here.x, by = next.y - here.y;
        double al = std::hypot(ax, ay), bl = std::hypot(bx, by);
        Vec2 na{-ay / al, ax / al}, nb{-by / bl, bx / bl};
        // The mitre: along the bisector of the two normals, long enough that
        // both shifted edges pass through it.
        double mx = na.x + nb.x, my = na.y + nb.y;
        double scale = distance / (1.0 + na.x * nb.x + na.y * nb.y);
        inset[i] = {here.x + mx * scale, here.y + my * scale};
    }
    return inset;
}

bool PointInPolygon(const std::vector<Vec2>& polygon, Vec2 p) {
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
