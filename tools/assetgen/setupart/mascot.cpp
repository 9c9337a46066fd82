// The mascot: a hooded wanderer crouching in the torch-lit corridor of the
// screensaver, seen from behind. Ray-marched distance fields, supersampled.
#include "setupart.h"
#include "vec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double SmoothStep(double a, double b, double v) {
    double t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Integer-lattice value noise: the same picture on every run and machine.
double Hash(int x, int y, int z) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(z) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffffff) / double(0xffffff);
}

double Noise(Vec p) {
    int ix = int(std::floor(p.x)), iy = int(std::floor(p.y)), iz = int(std::floor(p.z));
    double fx = p.x - ix, fy = p.y - iy, fz = p.z - iz;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    fz = fz * fz * (3 - 2 * fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double c[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[k][j][i] = Hash(ix + i, iy + j, iz + k);
    return lerp(lerp(lerp(c[0][0][0], c[0][0][1], fx), lerp(c[0][1][0], c[0][1][1], fx), fy),
                lerp(lerp(c[1][0][0], c[1][0][1], fx), lerp(c[1][1][0], c[1][1][1], fx), fy), fz);
}

double Fbm(Vec p) {
    double sum = 0, amplitude = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amplitude * Noise(p);
        p = p * 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

double Ellipsoid(Vec p, Vec centre, Vec radii) {
    Vec q = p - centre;
    Vec a = {q.x / radii.x, q.y / radii.y, q.z / radii.z};
    Vec b = {a.x / radii.x, a.y / radii.y, a.z / radii.z};
    double k0 = Length(a), k1 = Length(b);
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min({radii.x, radii.y, radii.z});
}

// A capsule whose radius changes from ra at a to rb at b.
double RoundCone(Vec p, Vec a, double ra, Vec b, double rb) {
    Vec ab = b - a;
    double t = Clamp01(Dot(p - a, ab) / Dot(ab, ab));
    return Length(p - (a + ab * t)) - (ra + (rb - ra) * t);
}

double SmoothMin(double a, double b, double k) {
    double h = Clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

enum Material { kFloor, kWall, kCeiling, kCloak, kBoot, kIron, kWood };

struct Hit {
    double distance;
    Material material;
};

// The figure faces -z, away from the camera; y is up, the floor is y = 0.
// Crouching: hips low over the heels, back rounded forward, head bowed.
double Cloak(Vec p) {
    // The back leans forward: the body's space is turned about the hips.
    const double lean = 0.35, c = std::cos(lean), s = std::sin(lean);
    Vec hips{0.0, 0.3, 0.06};
    Vec q = p - hips;
    Vec body = Vec{q.x, c * q.y - s * q.z, s * q.y + c * q.z} + hips;
    double back = Ellipsoid(body, {0.0, 0.46, 0.04}, {0.27, 0.29, 0.22});
    double shoulders = Ellipsoid(body, {0.0, 0.66, -0.02}, {0.27, 0.1, 0.16});
    double hood = Ellipsoid(p, {0.035, 0.84, -0.22}, {0.13, 0.145, 0.145});
    double peak = RoundCone(p, {0.035, 0.86, -0.17}, 0.095, {0.05, 0.77, 0.02}, 0.022);
    // Knees spread to the sides, the cloak drawn over them.
    Vec side = {std::fabs(p.x), p.y, p.z};
    double knees = Ellipsoid(side, {0.27, 0.36, -0.16}, {0.12, 0.12, 0.17});
    // The hem falls to the floor and spreads a little behind the heels.
    Vec flat = {p.x, p.y, (p.z - 0.08) * 1.5 + 0.08};
    double skirt = RoundCone(flat, {0.0, 0.36, 0.08}, 0.26, {0.0, 0.02, 0.08}, 0.31);
    double d = SmoothMin(back, shoulders, 0.08);
    d = SmoothMin(d, knees, 0.1);
    d = SmoothMin(d, skirt, 0.12);
    d = SmoothMin(d, hood, 0.045);
    d = SmoothMin(d, peak, 0.04);
    // Vertical folds, deepest at the hem where the cloth lies in heaps; only
    // near the surface, so that the field stays a distance further out.
    if (d < 0.08) {
        double angle = std::atan2(p.x, p.z - 0.05);
        double depth = 0.003 + 0.012 * SmoothStep(0.6, 0.0, p.y);
        double fold = std::sin(angle * 9 + p.y * 4 + 0.6 * std::sin(angle * 4));
        d += depth * fold * SmoothStep(0.08, 0.02, d);
    }
    // The hem rests on the floor.
    return std::max(d, -p.y);
}

double Boots(Vec p) {
    // On tiptoe: toes on the floor under the cloak, the soles turned up
    // towards the camera, heels highest.
    Vec q = Vec{std::fabs(p.x - 0.01) - 0.125, p.y - 0.1, p.z - 0.27};
    const double tilt = 0.85, c = std::cos(tilt), s = std::sin(tilt);
    Vec foot = {q.x, c * q.y - s * q.z, s * q.y + c * q.z};
    double boot = Ellipsoid(foot, {0, 0, 0}, {0.05, 0.14, 0.045});
    return std::max(boot, -p.y);
}

// A walking staff held upright beside the figure, the hand on it.
double Staff(Vec p) {
    double staff = RoundCone(p, {0.36, 0.0, -0.3}, 0.016, {0.31, 1.22, -0.16}, 0.02);
    double knob = Ellipsoid(p, {0.31, 1.23, -0.16}, {0.032, 0.04, 0.032});
    return std::min(staff, knob);
}

double Sleeve(Vec p) {
    double arm = RoundCone(p, {0.2, 0.62, -0.06}, 0.075, {0.32, 0.56, -0.2}, 0.055);
    double hand = Ellipsoid(p, {0.335, 0.56, -0.215}, {0.035, 0.05, 0.04});
    return SmoothMin(arm, hand, 0.02);
}

constexpr double kWallX = 1.45;
const Vec kTorches[2] = {{-1.33, 1.42, -2.6}, {1.33, 1.42, -2.6}};

double Bowls(Vec p) {
    double d = 1e9;
    for (const Vec& t : kTorches) {
        Vec c = t - Vec{0, 0.1, 0};
        double bowl = std::max(Ellipsoid(p, c, {0.11, 0.07, 0.11}), p.y - c.y);
        double arm = RoundCone(p, c + Vec{0, -0.04, 0}, 0.02,
                               Vec{t.x < 0 ? -kWallX : kWallX, c.y - 0.14, c.z}, 0.025);
        d = std::min({d, bowl, arm});
    }
    return d;
}

Hit Scene(Vec p) {
    Hit hit{p.y, kFloor};
    auto take = [&hit](double d, Material m) {
        if (d < hit.distance)
            hit = {d, m};
    };
    take(kWallX - std::fabs(p.x), kWall);
    take(2.4 - p.y, kCeiling);
    take(SmoothMin(Cloak(p), Sleeve(p), 0.05), kCloak);
    take(Staff(p), kWood);
    take(Boots(p), kBoot);
    take(Bowls(p), kIron);
    return hit;
}

Vec NormalAt(Vec p) {
    const double e = 0.0008;
    auto d = [](Vec q) { return Scene(q).distance; };
    return Normalize({d(p + Vec{e, 0, 0}) - d(p - Vec{e, 0, 0}),
                      d(p + Vec{0, e, 0}) - d(p - Vec{0, e, 0}),
                      d(p + Vec{0, 0, e}) - d(p - Vec{0, 0, e})});
}

// Only the figure casts shadows: the torch bowls would throw a dark cone
// down the walls that reads as a stain at this size.
double Figure(Vec p) {
    return std::min({Cloak(p), Sleeve(p), Boots(p), Staff(p)});
}

double SoftShadow(Vec from, Vec to) {
    Vec dir = to - from;
    double maxT = Length(dir);
    dir = dir * (1.0 / maxT);
    double light = 1, t = 0.02;
    while (t < maxT - 0.15) {
        double h = Figure(from + dir * t);
        light = std::min(light, 8 * h / t);
        if (light < 0.001)
            return 0;
        t += std::clamp(h, 0.005, 0.05);
    }
    return Clamp01(light);
}

double Occlusion(Vec p, Vec n) {
    double occlusion = 0, weight = 1;
    for (int i = 1; i <= 5; ++i) {
        double step = 0.03 * i;
        occlusion += weight * (step - Scene(p + n * step).distance);
        weight *= 0.7;
    }
    return Clamp01(1 - 2.5 * occlusion);
}

// Mortar lines of a running bond: 1 inside a stone, 0 in the joint.
double Masonry(double u, double v, double width, double height, double* shade) {
    double row = std::floor(v / height);
    double shifted = u / width + 0.5 * std::fmod(std::fabs(row), 2.0);
    double column = std::floor(shifted);
    double fu = shifted - column, fv = v / height - row;
    double joint = std::min({fu, 1 - fu}) * width;
    joint = std::min(joint, std::min(fv, 1 - fv) * height);
    *shade = 0.75 + 0.5 * Hash(int(column), int(row), 7);
    return SmoothStep(0.008, 0.02, joint);
}

Vec Albedo(Material m, Vec p) {
    double shade = 1;
    switch (m) {
    case kFloor: {
        double stone = Masonry(p.x + 0.25, p.z, 0.5, 0.5, &shade);
        double grain = 0.8 + 0.4 * Fbm(p * 9);
        return Vec{0.34, 0.32, 0.3} * (shade * grain * (0.35 + 0.65 * stone));
    }
    case kWall: {
        double stone = Masonry(p.z, p.y, 0.46, 0.28, &shade);
        double grain = 0.75 + 0.5 * Fbm(p * 7);
        return Vec{0.36, 0.33, 0.3} * (shade * grain * (0.3 + 0.7 * stone));
    }
    case kCeiling:
        return Vec{0.1, 0.095, 0.09} * (0.7 + 0.6 * Fbm(p * 5));
    case kCloak: {
        // Coarse wool: a fine weave over slow blotches of wear.
        double weave = 0.9 + 0.1 * std::sin(p.y * 900) * std::sin((p.x + p.z) * 900);
        double wear = 0.8 + 0.4 * Fbm(p * 6);
        return Vec{0.14, 0.115, 0.09} * (weave * wear);
    }
    case kBoot:
        return Vec{0.24, 0.16, 0.1} * (0.8 + 0.4 * Fbm(p * 20));
    case kWood:
        return Vec{0.15, 0.1, 0.06} * (0.7 + 0.6 * Fbm(Vec{p.x * 60, p.y * 4, p.z * 60}));
    case kIron:
        return Vec{0.08, 0.08, 0.09};
    }
    return {};
}

const Vec kFlameColour{0.35, 1.0, 0.45};

Vec Shade(Vec p, Vec n, Vec view, Material m) {
    Vec albedo = Albedo(m, p);
    double occlusion = Occlusion(p, n);
    Vec light = Vec{0.012, 0.014, 0.013} * occlusion;
    for (const Vec& torch : kTorches) {
        Vec toLight = torch - p;
        double distance = Length(toLight);
        Vec l = toLight * (1.0 / distance);
        double diffuse = std::max(0.0, Dot(n, l));
        if (diffuse <= 0)
            continue;
        double shadow = SoftShadow(p + n * 0.004, torch);
        light = light + kFlameColour * (2.4 * diffuse * shadow / (distance * distance));
    }
    // A dim warm spill from an open door behind the viewer.
    Vec door = Normalize({0.35, 0.55, 1.0});
    double fill = std::max(0.0, Dot(n, door));
    light = light + Vec{0.09, 0.07, 0.05} * (fill * occlusion);
    Vec colour = albedo * light;
    if (m == kCloak) {
        // Wool scatters light at grazing angles: the torches outline the figure.
        double rim = std::pow(1 - std::max(0.0, Dot(n, view * -1.0)), 3);
        colour = colour + kFlameColour * (0.06 * rim * occlusion);
    }
    return colour;
}

// Glow of a flame along the part of the ray in front of the first surface.
Vec FlameGlow(Vec origin, Vec dir, double hitT) {
    Vec glow;
    for (const Vec& torch : kTorches) {
        double t = Dot(torch - origin, dir);
        if (t < 0 || t > hitT + 0.2)
            continue;
        Vec closest = origin + dir * t;
        Vec off = closest - torch;
        // A tongue of flame: taller than wide, fading upwards.
        double across = std::hypot(off.x, off.z), up = off.y;
        double shape = across * across / 0.0016 + (up > 0 ? up * up / 0.012 : up * up / 0.0025);
        double core = std::exp(-shape);
        double halo = 0.05 / (1 + Dot(off, off) / 0.02);
        glow = glow + Vec{0.7, 1.0, 0.75} * (2.2 * core) + kFlameColour * halo;
    }
    return glow;
}

Vec TraceRay(Vec origin, Vec dir) {
    double t = 0.05;
    Hit hit{1, kFloor};
    bool found = false;
    for (int i = 0; i < 200 && t < 20; ++i) {
        hit = Scene(origin + dir * t);
        if (hit.distance < 0.0004 * t) {
            found = true;
            break;
        }
        t += hit.distance * 0.9;
    }
    Vec colour;
    if (found) {
        Vec p = origin + dir * t;
        colour = Shade(p, NormalAt(p), dir, hit.material) * std::exp(-0.09 * t);
    }
    return colour + FlameGlow(origin, dir, found ? t : 1e9);
}

uint8_t ToByte(double linear) {
    double mapped = 1 - std::exp(-linear * 2.2);
    return uint8_t(std::lround(255 * std::pow(Clamp01(mapped), 1 / 2.2)));
}

} // namespace

RgbImage DrawMascot() {
    constexpr int kWidth = 100, kHeight = 141, kSamples = 4;
    const Vec eye{0.06, 1.08, 2.1}, target{0.0, 0.55, -0.5};
    Vec forward = Normalize(target - eye);
    Vec right = Normalize(Cross(forward, {0, 1, 0}));
    Vec up = Cross(right, forward);
    const double halfHeight = std::tan(24.0 * M_PI / 180.0);
    const double halfWidth = halfHeight * kWidth / kHeight;
    RgbImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Vec sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    double u = (2 * (x + (sx + 0.5) / kSamples) / kWidth - 1) * halfWidth;
                    double v = (1 - 2 * (y + (sy + 0.5) / kSamples) / kHeight) * halfHeight;
                    sum = sum + TraceRay(eye, Normalize(forward + right * u + up * v));
                }
            sum = sum * (1.0 / (kSamples * kSamples));
            image.at(x, y) = {ToByte(sum.x), ToByte(sum.y), ToByte(sum.z)};
        }
    return image;
}
