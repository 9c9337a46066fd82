#include "emblem_paint.h"

#include "emblem_mesh.h"
#include "emblem_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Light from the upper left, in front of the emblem (the viewer looks
// along +z); the relief is painted as the eye sees it from straight ahead.
const Vec kLight = Normalize({-0.45, 0.55, -1.0});
const Vec kHalfway = Normalize({kLight.x, kLight.y, kLight.z - 1.0});

constexpr double kPi = 3.14159265358979323846;

// How far past its outline a part's edge colour reaches with bleed, in mesh
// units (about three texels).
constexpr double kBleed = 0.14;
// No emblem texel may turn into the colour key black at 16 bits per pixel.
constexpr double kDarkest = 30.0;

struct Surface {
    int part = -1;
    double height = -1.0; // distance towards the viewer from z = 0
    Vec normal{0, 0, -1};
};

struct PartGeometry {
    const EmblemPart* part;
    std::vector<Vec2> inner;
    double minY, maxY;
};

std::vector<PartGeometry> MakeGeometry() {
    std::vector<PartGeometry> all;
    for (const EmblemPart& part : EmblemParts()) {
        PartGeometry g{&part, InsetOutline(part.outline, part.bevelInset), 1e9, -1e9};
        for (const Vec2& p : part.outline) {
            g.minY = std::min(g.minY, p.y);
            g.maxY = std::max(g.maxY, p.y);
        }
        all.push_back(g);
    }
    return all;
}

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b, Vec2* nearest) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    *nearest = {a.x + t * dx, a.y + t * dy};
    return std::hypot(p.x - nearest->x, p.y - nearest->y);
}

// The part's surface over `p` as the mesh has it: the flat face, or the
// bevel facet of one outline edge; with `margin`, points that far outside
// take the outer edge of the nearest bevel.
bool SurfaceOf(const PartGeometry& g, int index, Vec2 p, double margin, Surface* out) {
    const EmblemPart& part = *g.part;
    const bool inside = PointInPolygon(part.outline, p);
    if (inside && PointInPolygon(g.inner, p)) {
        *out = {index, part.faceZ, {0, 0, -1}};
        return true;
    }
    const size_t n = part.outline.size();
    size_t edge = 0;
    double best = 1e9;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        // The bevel facet that holds p, else the nearest edge.
        if (inside &&
            PointInPolygon({part.outline[i], part.outline[j], g.inner[j], g.inner[i]}, p)) {
            edge = i;
            best = 0;
            break;
        }
        Vec2 nearest;
        double d = SegmentDistance(p, part.outline[i], part.outline[j], &nearest);
        if (d < best) {
            best = d;
            edge = i;
        }
    }
    if (!inside && best > margin)
        return false;
    const Vec2 a = part.outline[edge], b = part.outline[(edge + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // The outline runs counter-clockwise, so outwards is to the edge's right.
    const Vec2 outward{(b.y - a.y) / length, (a.x - b.x) / length};
    const double depthIn = -((p.x - a.x) * outward.x + (p.y - a.y) * outward.y);
    const double rise = part.faceZ - part.wallZ;
    const double t = std::clamp(depthIn / part.bevelInset, 0.0, 1.0);
    const double slope = rise / part.bevelInset;
    *out = {index, part.wallZ + rise * t, Normalize({outward.x * slope, outward.y * slope, -1.0})};
    return true;
}

// The product name, engraved: one polyline list per letter in a box one unit
// high and `width` wide, y up.
struct Letter {
    double width;
    std::vector<std::vector<Vec2>> strokes;
};

std::vector<Vec2> Ellipse(double cx, double cy, double rx, double ry) {
    std::vector<Vec2> ring;
    for (int i = 0; i <= 40; ++i) {
        double a = 2.0 * kPi * i / 40;
        ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return ring;
}

std::vector<Letter> Lettering() {
    return {
        {0.80, {{{0, 0}, {0, 1}}, {{0.80, 1}, {0.04, 0.40}}, {{0.30, 0.62}, {0.82, 0}}}},
        {0.70, {{{0.70, 1}, {0, 1}, {0, 0}, {0.72, 0}}, {{0, 0.52}, {0.58, 0.52}}}},
        {0.68, {{{0, 1}, {0, 0}, {0.70, 0}}}},
        {0.86, {{{0, 1}, {0.86, 1}}, {{0.43, 1}, {0.43, 0}}}},
        {0.92, {Ellipse(0.46, 0.5, 0.46, 0.5)}},
    };
}

struct Engraving {
    std::vector<std::array<Vec2, 2>> segments; // mesh units
    double halfWidth;
};

Engraving MakeEngraving(const PartGeometry& plate) {
    double minX = 1e9, maxX = -1e9;
    for (const Vec2& p : plate.part->outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    const double centreX = (minX + maxX) / 2, centreY = (plate.minY + plate.maxY) / 2;
    const double height = 0.9, gap = 0.34;
    const std::vector<Letter> letters = Lettering();
    double total = -gap;
    for (const Letter& l : letters)
        total += l.width + gap;
    Engraving e{{}, 0.105};
    double x = centreX - total / 2;
    for (const Letter& l : letters) {
        for (const auto& line : l.strokes)
            for (size_t i = 0; i + 1 < line.size(); ++i)
                e.segments.push_back(
                    {Vec2{x + line[i].x, centreY + (line[i].y - 0.5) * height},
                     Vec2{x + line[i + 1].x, centreY + (line[i + 1].y - 0.5) * height}});
        x += l.width + gap;
    }
    return e;
}

// Distance to the engraved lines and the direction from the nearest line
// point towards p.
double EngravingDistance(const Engraving& e, Vec2 p, Vec2* away) {
    double best = 1e9;
    Vec2 bestNearest{};
    for (const auto& s : e.segments) {
        Vec2 nearest;
        double d = SegmentDistance(p, s[0], s[1], &nearest);
        if (d < best) {
            best = d;
            bestNearest = nearest;
        }
    }
    *away =
        best > 1e-9 ? Vec2{(p.x - bestNearest.x) / best, (p.y - bestNearest.y) / best} : Vec2{0, 0};
    return best;
}

// A small deterministic hash for the brushed grain.
double Grain(int a, int b) {
    uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0 - 0.5;
}

struct Rgbd {
    double r, g, b;
};

class Painter {
  public:
    explicit Painter(bool engraved) : parts(MakeGeometry()), engraved(engraved) {
        for (const PartGeometry& g : parts)
            if (g.part->name == "plate")
                plate = &g;
        engraving = MakeEngraving(*plate);
    }

    // Colour of the emblem at mesh point p, or false for background.
    bool Shade(Vec2 p, double margin, Rgbd* out) const {
        Surface top;
        for (size_t i = 0; i < parts.size(); ++i) {
            Surface s;
            if (SurfaceOf(parts[i], int(i), p, 0.0, &s) && s.height > top.height)
                top = s;
        }
        if (top.part < 0) {
            // Outside every outline: bleed the nearest part's edge outwards.
            for (size_t i = 0; i < parts.size() && top.part < 0; ++i)
                SurfaceOf(parts[i], int(i), p, margin, &top);
            if (top.part < 0)
                return false;
        }
        const PartGeometry& g = parts[size_t(top.part)];
        const bool polished = g.part->finish == EmblemFinish::Polished;
        Rgbd albedo = polished ? Rgbd{196, 200, 210} : Rgbd{104, 108, 122};
        Vec normal = top.normal;
        bool flat = normal.z == -1.0;
        // A polished face mirrors a bright sky above a darker horizon band.
        double mirror = 1.0;
        if (flat) {
            double t = (p.y - 0.25 * p.x - g.minY) / (g.maxY - g.minY);
            double band = (t - 0.5) / 0.16;
            mirror = 0.86 + 0.24 * t - (polished ? 0.22 : 0.1) * std::exp(-band * band);
            mirror += 0.035 * Grain(int(std::floor(p.y * 60)), int(std::floor(p.x * 3)));
        }
        if (engraved && &g == plate && flat) {
            Vec2 away;
            double d = EngravingDistance(engraving, p, &away);
            if (d < engraving.halfWidth) {
                // A V-cut: each wall of the groove faces its line's middle.
                normal = Normalize({-away.x, -away.y, -1.0});
                albedo = {albedo.r * 0.5, albedo.g * 0.5, albedo.b * 0.55};
                mirror = 1.0;
            }
        }
        double diffuse = std::max(0.0, Dot(normal, kLight));
        double shade = (0.42 + 0.58 * diffuse) * mirror;
        double specular =
            std::pow(std::max(0.0, Dot(normal, kHalfway)), 30.0) * (polished ? 70.0 : 40.0);
        // The plate throws a shadow down and right onto the bars behind it.
        if (!polished &&
            PointInPolygon(plate->part->outline, {p.x + kLight.x * 0.2, p.y + kLight.y * 0.2}))
            shade *= 0.55;
        auto channel = [&](double a) { return std::clamp(a * shade + specular, kDarkest, 255.0); };
        *out = {channel(albedo.r), channel(albedo.g), channel(albedo.b)};
        return true;
    }

  private:
    std::vector<PartGeometry> parts;
    const PartGeometry* plate = nullptr;
    bool engraved;
    Engraving engraving;
};

uint8_t ToByte(double v) {
    return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

} // namespace

EmblemPainting PaintEmblem(int size, bool bleed, bool engraved) {
    const Painter painter(engraved);
    const int samples = std::max(4, 512 / size);
    EmblemPainting out{RgbImage(size, size), std::vector<float>(size_t(size) * size_t(size))};
    const double step = 1.0 / (size * samples);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgbd sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    double u = (x * samples + sx + 0.5) * step;
                    double v = (y * samples + sy + 0.5) * step;
                    Rgbd c;
                    if (painter.Shade(PicturePoint(u, v), bleed ? kBleed : 0.0, &c)) {
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        ++covered;
                    }
                }
            float coverage = float(covered) / float(samples * samples);
            out.coverage[size_t(y) * size_t(size) + size_t(x)] = coverage;
            // Colour of the covered part alone: the texture keeps a crisp
            // edge against the black key, the icon gets its mask.
            if (covered > 0)
                out.image.at(x, y) = {ToByte(sum.r / covered), ToByte(sum.g / covered),
                                      ToByte(sum.b / covered)};
        }
    return out;
}

IndexedImage MakeEmblemTexture() {
    EmblemPainting painting = PaintEmblem(256, true, true);
    // The palette is made from the emblem's texels alone, and black added:
    // the background maps to exact black, and no emblem texel does.
    RgbImage emblem(0, 1);
    for (size_t i = 0; i < painting.coverage.size(); ++i)
        if (painting.coverage[i] >= 0.5f)
            emblem.pixels.push_back(painting.image.pixels[i]);
        else
            painting.image.pixels[i] = Rgb{};
    emblem.width = int(emblem.pixels.size());
    std::vector<Rgb> palette = QuantizeImage(emblem, 255, false).palette;
    palette.insert(palette.begin(), Rgb{});
    return MapToPalette(painting.image, palette, false);
}

EmblemIcon MakeEmblemIcon(int size) {
    EmblemPainting painting = PaintEmblem(size, false, false);
    EmblemIcon icon;
    icon.transparent.resize(painting.coverage.size());
    for (size_t i = 0; i < painting.coverage.size(); ++i)
        if (painting.coverage[i] < 0.5f) {
            icon.transparent[i] = 1;
            painting.image.pixels[i] = Rgb{};
        }
    icon.picture = QuantizeImage(painting.image, 256, false);
    return icon;
}
