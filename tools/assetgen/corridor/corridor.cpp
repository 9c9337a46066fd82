#include "corridor.h"
#include "vec.h"

#include <algorithm>
#include <cmath>

namespace {

// The camera: a pinhole low in the corridor looking straight down it, its
// principal point shifted down the screen so that the bowls high on the walls
// fall where the flames burn.
constexpr double kFocal = 540;
constexpr double kCentreX = 314.5;
constexpr double kCentreY = 349;
constexpr double kEyeHeight = 0.55;

// The corridor's cross-section: walls up to the springing line, then a
// semicircular barrel vault. Transverse arches (ribs on the vault, pilasters on
// the walls) stand out from the shell between the bays.
constexpr double kHalfWidth = 1.0;
constexpr double kSpring = 1.75;
constexpr double kRibDepth = 0.07;
constexpr double kRibHalfLength = 0.1;
constexpr double kPi = 3.14159265358979323846;

// The bowls hang on brackets this far out from the wall.
constexpr double kBowlOffset = 0.38;
constexpr double kRimRadius = 0.075;
constexpr double kLipHeight = 0.022;
constexpr double kBodyDepth = 0.075;

constexpr int kSamplesPerSide = 3;

std::array<Bowl, kFlames> PlaceBowls() {
    std::array<Bowl, kFlames> bowls{};
    for (int i = 0; i < kFlames; ++i) {
        const ScreenRect band = HotSpotBand(i);
        const int below = band.bottom + 1;
        const double screenX = (band.left + band.right + 1) * 0.5;
        const double side = screenX < kCentreX ? -1 : 1;
        const double x = side * (kHalfWidth - kBowlOffset);
        const double z = kFocal * std::fabs(x) / std::fabs(screenX - kCentreX);
        // The rim's nearest point is its highest on the screen; put it a little
        // above the line below the band so that the whole line is rim, also
        // where the arc falls off towards the band's ends.
        const double rimTop = below - 0.6;
        const double y = kEyeHeight + (kCentreY - rimTop) * (z - kRimRadius) / kFocal;
        bowls[size_t(i)] = {x, y, z, kRimRadius};
    }
    return bowls;
}

const std::array<Bowl, kFlames> bowls = PlaceBowls();

// Bays: ribs stand halfway between the bowls and repeat down the corridor.
const double bayLength = (bowls[4].z + bowls[5].z - bowls[0].z - bowls[1].z) / 4;
const double firstRib = (bowls[0].z + bowls[1].z) / 2 - bayLength / 2;

// ---------------------------------------------------------------- noise

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Hash01(int a, int b = 0, int c = 0) {
    return Hash(uint32_t(a), uint32_t(b), uint32_t(c)) / 4294967296.0;
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

double ValueNoise(double x, double y, int seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

double Fbm(double x, double y, int seed) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(x, y, seed + octave);
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

// ---------------------------------------------------------------- masonry

// Where a point lies in a bond of stone blocks: courses of height `course`
// along b, blocks of about `length` along a, joints staggered from course to
// course.
struct Block {
    int id;
    double edge;   // distance to the nearest joint
    double da, db; // direction from the block towards that joint
    double u, v;   // position inside the block, for its own texture
};

Block LayBlock(double a, double b, double course, double length, int seed) {
    const int row = int(std::floor(b / course));
    const double inRow = b - row * course;
    const double shifted = a + Hash01(row, seed, 7) * length;
    auto joint = [&](int column) {
        return column * length + (Hash01(row, column, seed) - 0.5) * 0.45 * length;
    };
    int column = int(std::floor(shifted / length));
    if (shifted < joint(column))
        --column;
    else if (shifted >= joint(column + 1))
        ++column;
    const double left = shifted - joint(column), right = joint(column + 1) - shifted;
    Block block{int(Hash(uint32_t(row), uint32_t(column), uint32_t(seed)) & 0x7FFFFFFF),
                left,
                -1,
                0,
                left,
                inRow};
    if (right < block.edge)
        block = {block.id, right, 1, 0, left, inRow};
    if (inRow < block.edge)
        block = {block.id, inRow, 0, -1, left, inRow};
    if (course - inRow < block.edge)
        block = {block.id, course - inRow, 0, 1, left, inRow};
    return block;
}

// ---------------------------------------------------------------- geometry

struct Hit {
    double t = 1e30;
    Vec point, normal;
    Surface surface = Surface::Wall;
    int bowl = -1;
};

// Where a ray leaves the cross-section of half-width `w` (walls, floor,
// vault), the ray being x = u t, y = eye + v t. Sets `onFloor`, `onVault`.
double LeaveProfile(double u, double v, double w, bool* onFloor, bool* onVault) {
    double best = 1e30;
    *onFloor = *onVault = false;
    if (v < 0) {
        const double t = -kEyeHeight / v;
        if (std::fabs(u * t) <= w) {
            best = t;
            *onFloor = true;
        }
    }
    if (u != 0) {
        const double t = w / std::fabs(u);
        const double y = kEyeHeight + v * t;
        if (y >= 0 && y <= kSpring && t < best) {
            best = t;
            *onFloor = false;
        }
    }
    const double a = u * u + v * v, b = 2 * v * (kEyeHeight - kSpring);
    const double c = (kEyeHeight - kSpring) * (kEyeHeight - kSpring) - w * w;
    const double disc = b * b - 4 * a * c;
    if (disc >= 0) {
        const double t = (-b + std::sqrt(disc)) / (2 * a);
        if (t > 0 && kEyeHeight + v * t >= kSpring && t < best) {
            best = t;
            *onFloor = false;
            *onVault = true;
        }
    }
    return best;
}

Vec ProfileNormal(Vec p, bool onFloor, bool onVault) {
    if (onFloor)
        return {0, 1, 0};
    if (onVault)
        return Normalize({-p.x, kSpring - p.y, 0});
    return {p.x < 0 ? 1.0 : -1.0, 0, 0};
}

void TraceShell(Vec dir, Hit* hit) {
    bool outerFloor, outerVault, innerFloor, innerVault;
    const double outer = LeaveProfile(dir.x, dir.y, kHalfWidth, &outerFloor, &outerVault);
    const double inner =
        LeaveProfile(dir.x, dir.y, kHalfWidth - kRibDepth, &innerFloor, &innerVault);
    const Vec eye{0, kEyeHeight, 0};
    // Rib k spans z from firstRib + k * bayLength - half to ... + half.
    auto ribOf = [](double z) {
        return int(std::floor((z - firstRib + kRibHalfLength) / bayLength));
    };
    auto inRib = [&](double z) {
        const double centre = firstRib + ribOf(z) * bayLength;
        return std::fabs(z - centre) <= kRibHalfLength;
    };
    double t = outer;
    Vec normal;
    bool rib = false;
    if (!innerFloor && inRib(inner)) {
        t = inner;
        rib = true;
        normal = ProfileNormal(eye + dir * t, false, innerVault);
    } else if (!innerFloor) {
        const double nextStart = firstRib + (ribOf(inner) + 1) * bayLength - kRibHalfLength;
        if (nextStart < outer) {
            t = nextStart;
            rib = true;
            normal = {0, 0, -1};
        }
    }
    if (t >= hit->t)
        return;
    hit->t = t;
    hit->point = eye + dir * t;
    if (!rib)
        normal = ProfileNormal(hit->point, outerFloor, outerVault);
    hit->normal = normal;
    hit->bowl = -1;
    hit->surface = rib          ? Surface::Rib
                   : outerFloor ? Surface::Floor
                   : outerVault ? Surface::Vault
                                : Surface::Wall;
}

// Nearest entry into a sphere, if any before `limit`.
bool EnterSphere(Vec origin, Vec dir, Vec centre, double radius, double* t) {
    const Vec o = origin - centre;
    const double a = Dot(dir, dir), b = 2 * Dot(o, dir), c = Dot(o, o) - radius * radius;
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    *t = (-b - std::sqrt(disc)) / (2 * a);
    return *t > 0;
}

// Entry into an axis-aligned box.
bool EnterBox(Vec origin, Vec dir, Vec lo, Vec hi, double* t, Vec* normal) {
    double enter = -1e30, leave = 1e30;
    Vec n;
    const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    const double l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0) {
            if (o[axis] < l[axis] || o[axis] > h[axis])
                return false;
            continue;
        }
        double t0 = (l[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
        const double sign = d[axis] > 0 ? -1 : 1;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            n = {axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
        }
        leave = std::min(leave, t1);
    }
    if (enter > leave || enter <= 0)
        return false;
    *t = enter;
    *normal = n;
    return true;
}

// Entry into the side of a round rod from a to b (its ends are buried).
bool EnterRod(Vec origin, Vec dir, Vec a, Vec b, double radius, double* t, Vec* normal) {
    const Vec ba = b - a, oa = origin - a;
    const double baba = Dot(ba, ba), bard = Dot(ba, dir), baoa = Dot(ba, oa);
    const double qa = baba * Dot(dir, dir) - bard * bard;
    const double qb = baba * Dot(dir, oa) - baoa * bard;
    const double qc = baba * Dot(oa, oa) - baoa * baoa - radius * radius * baba;
    const double h = qb * qb - qa * qc;
    if (qa <= 0 || h < 0)
        return false;
    *t = (-qb - std::sqrt(h)) / qa;
    const double along = baoa + *t * bard;
    if (*t <= 0 || along < 0 || along > baba)
        return false;
    *normal = Normalize(oa + dir * *t - ba * (along / baba));
    return true;
}

Vec BodyCentre(const Bowl& bowl) {
    // A sphere through the rim's underside, its lowest point kBodyDepth lower.
    const double rimUnder = kRimRadius - 0.008;
    const double radius = (kBodyDepth * kBodyDepth + rimUnder * rimUnder) / (2 * kBodyDepth);
    return {bowl.x, bowl.y - kLipHeight - kBodyDepth + radius, bowl.z};
}

double BodyRadius() {
    const double rimUnder = kRimRadius - 0.008;
    return (kBodyDepth * kBodyDepth + rimUnder * rimUnder) / (2 * kBodyDepth);
}

void TraceBowl(Vec origin, Vec dir, int index, Hit* hit) {
    const Bowl& bowl = bowls[size_t(index)];
    const double side = bowl.x < 0 ? -1 : 1;
    // The lip: a short vertical ring.
    {
        const double ox = origin.x - bowl.x, oz = origin.z - bowl.z;
        const double a = dir.x * dir.x + dir.z * dir.z, b = 2 * (ox * dir.x + oz * dir.z);
        const double c = ox * ox + oz * oz - kRimRadius * kRimRadius;
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double t = (-b - std::sqrt(disc)) / (2 * a);
            const Vec p = origin + dir * t;
            if (t > 0 && t < hit->t && p.y <= bowl.y && p.y >= bowl.y - kLipHeight) {
                *hit = {t, p, Normalize({p.x - bowl.x, 0, p.z - bowl.z}), Surface::BowlRim, index};
            }
        }
    }
    double t;
    const Vec centre = BodyCentre(bowl);
    if (EnterSphere(origin, dir, centre, BodyRadius(), &t) && t < hit->t) {
        const Vec p = origin + dir * t;
        if (p.y < bowl.y - kLipHeight)
            *hit = {t, p, Normalize(p - centre), Surface::BowlBody, index};
    }
    // Iron: a foot under the bowl, an arm to the wall and a plate on the wall.
    const double foot = bowl.y - kLipHeight - kBodyDepth;
    const double wallX = side * kHalfWidth;
    const Vec boxes[3][2] = {
        {{bowl.x - 0.014, foot - 0.05, bowl.z - 0.014},
         {bowl.x + 0.014, foot + 0.01, bowl.z + 0.014}},
        {{std::min(wallX, bowl.x), foot - 0.066, bowl.z - 0.013},
         {std::max(wallX, bowl.x), foot - 0.045, bowl.z + 0.013}},
        {{std::min(wallX, wallX - side * 0.015), foot - 0.16, bowl.z - 0.055},
         {std::max(wallX, wallX - side * 0.015), foot + 0.02, bowl.z + 0.055}}};
    for (const auto& box : boxes) {
        Vec n;
        if (EnterBox(origin, dir, box[0], box[1], &t, &n) && t < hit->t)
            *hit = {t, origin + dir * t, n, Surface::Iron, index};
    }
    // A slanting strut from low on the plate to the middle of the arm.
    const Vec strutLow{wallX - side * 0.008, foot - 0.15, bowl.z};
    const Vec strutHigh{(wallX + bowl.x) / 2, foot - 0.056, bowl.z};
    Vec n;
    if (EnterRod(origin, dir, strutLow, strutHigh, 0.009, &t, &n) && t < hit->t)
        *hit = {t, origin + dir * t, n, Surface::Iron, index};
}

Hit Trace(Vec dir) {
    Hit hit;
    TraceShell(dir, &hit);
    const Vec eye{0, kEyeHeight, 0};
    for (int i = 0; i < kFlames; ++i) {
        const Bowl& bowl = bowls[size_t(i)];
        // Cheap rejection: the ray passes nowhere near this bowl's bracket.
        const double px = dir.x * bowl.z, py = kEyeHeight + dir.y * bowl.z;
        if (std::fabs(py - bowl.y) > 0.35 || std::fabs(px - bowl.x) > 0.3 + kBowlOffset)
            continue;
        TraceBowl(eye, dir, i, &hit);
    }
    return hit;
}

// ---------------------------------------------------------------- lighting

// Whether the straight path from p to a light in bowl `own` is clear of the
// ribs and of that bowl's body.
bool Clear(Vec p, Vec light, int own) {
    const Vec d = light - p;
    const double z0 = std::min(p.z, light.z), z1 = std::max(p.z, light.z);
    const double inset = kHalfWidth - kRibDepth - 1e-6;
    auto outside = [&](double s) {
        const Vec q = p + d * s;
        if (std::fabs(q.x) > inset)
            return true;
        return q.y > kSpring && q.x * q.x + (q.y - kSpring) * (q.y - kSpring) > inset * inset;
    };
    if (std::fabs(d.z) > 1e-9) {
        const int first = int(std::floor((z0 - firstRib + kRibHalfLength) / bayLength));
        for (int k = first;; ++k) {
            const double lo = firstRib + k * bayLength - kRibHalfLength;
            const double hi = lo + 2 * kRibHalfLength;
            if (lo > z1)
                break;
            const double a = std::max(lo, z0), b = std::min(hi, z1);
            // A point on a rib's face touches the slab without entering it.
            if (b - a < 1e-7)
                continue;
            if (outside((a - p.z) / d.z) || outside((b - p.z) / d.z))
                return false;
        }
    }
    const Bowl& bowl = bowls[size_t(own)];
    double t;
    const Vec dir = d;
    if (EnterSphere(p, dir, BodyCentre(bowl), BodyRadius() * 0.98, &t) && t < 1) {
        const Vec q = p + dir * t;
        if (q.y < bowl.y - kLipHeight)
            return false;
    }
    return true;
}

struct Material {
    Vec albedo;
    Vec normal;
    double gloss = 0, shine = 0; // specular strength and exponent
    Vec glow;                    // light of its own (the hot lip)
};

// Smoke has blackened the stone above the bowls' height, most of all in a
// plume over each bowl.
double Soot(Vec p) {
    const double rim = (bowls[0].y + bowls[1].y) / 2;
    double soot = 0.7 * Smooth(std::clamp((p.y - rim + 0.05) / 0.55, 0.0, 1.0));
    for (const Bowl& bowl : bowls) {
        if ((p.x < 0) != (bowl.x < 0))
            continue;
        const double h = p.y - bowl.y + 0.05;
        if (h < 0)
            continue;
        const double spread = 0.1 + 0.22 * h;
        const double dz = (p.z - bowl.z) / spread;
        soot = std::max(soot, std::exp(-dz * dz) * std::exp(-h * 0.9) * std::min(1.0, h * 8));
    }
    return soot;
}

// Course coordinate around the profile: height on a wall, continued along the
// vault's arc, so that the courses of a wall run on into the vault.
double CourseCoordinate(Vec p) {
    if (p.y <= kSpring)
        return p.y;
    const double angle = std::atan2(p.y - kSpring, std::fabs(p.x));
    return kSpring + kHalfWidth * angle;
}

// Direction of rising course coordinate.
Vec ProfileTangent(Vec p) {
    if (p.y <= kSpring)
        return {0, 1, 0};
    return Normalize({-(p.y - kSpring) * (p.x < 0 ? -1 : 1), std::fabs(p.x), 0});
}

Vec StoneTint(int id, double base) {
    const double shade = 0.78 + 0.36 * Hash01(id, 1);
    const double warm = (Hash01(id, 2) - 0.5) * 0.12;
    return Vec{base * (1.0 + warm), base * 0.88, base * (0.70 - warm)} * shade;
}

// Dressed stone: the block's own tint and grain, dark recessed mortar, and
// bevelled arrises that catch the light.
Material Masonry(const Hit& hit, double a, double b, Vec tangentA, Vec tangentB, double course,
                 double length, int seed, double base) {
    const Block block = LayBlock(a, b, course, length, seed);
    Material m;
    m.normal = hit.normal;
    constexpr double mortar = 0.011, bevel = 0.022;
    const double grain = Fbm(a * 9.0, b * 9.0, seed + 11);
    const double stain = Fbm(a * 1.7 + 3.1, b * 1.7, seed + 23);
    if (block.edge < mortar) {
        const double sand = 0.8 + 0.4 * ValueNoise(a * 60, b * 60, seed + 5);
        m.albedo = Vec{0.20, 0.185, 0.16} * sand;
        return m;
    }
    m.albedo = StoneTint(block.id, base) * (0.82 + 0.36 * grain) * (0.85 + 0.3 * stain);
    // Pitted faces: a few darker chips.
    const double chip = ValueNoise(a * 23 + block.id % 17, b * 23, seed + 3);
    if (chip > 0.8)
        m.albedo = m.albedo * (1.0 - (chip - 0.8) * 2.0);
    if (block.edge < mortar + bevel) {
        const double lean = 0.9 * (1.0 - (block.edge - mortar) / bevel);
        m.normal = Normalize(hit.normal + (tangentA * block.da + tangentB * block.db) * lean);
    }
    m.gloss = 0.03;
    m.shine = 12;
    return m;
}

Material Shade(const Hit& hit) {
    const Vec p = hit.point;
    Material m;
    switch (hit.surface) {
    case Surface::Floor: {
        const Block slab = LayBlock(p.z, p.x + 5, 0.5, 0.68, 41);
        const double grain = Fbm(p.x * 6, p.z * 6, 43);
        if (slab.edge < 0.014) {
            m.albedo = {0.07, 0.065, 0.06};
            m.normal = hit.normal;
            return m;
        }
        m.albedo = StoneTint(slab.id, 0.34) * (0.7 + 0.45 * grain);
        m.normal = hit.normal;
        if (slab.edge < 0.04) {
            const double lean = 0.5 * (1.0 - (slab.edge - 0.014) / 0.026);
            m.normal = Normalize(hit.normal + Vec{slab.db, 0, slab.da} * lean);
        }
        // Floors worn smooth along the middle.
        m.gloss = 0.12 * (1.0 - std::min(1.0, std::fabs(p.x)));
        m.shine = 25;
        return m;
    }
    case Surface::Wall:
    case Surface::Vault: {
        const double q = CourseCoordinate(p);
        m = Masonry(hit, p.z, q, {0, 0, 1}, ProfileTangent(p), 0.205, 0.52, p.x < 0 ? 101 : 202,
                    0.46);
        m.albedo = m.albedo * (1.0 - 0.85 * Soot(p));
        return m;
    }
    case Surface::Rib: {
        const double q = CourseCoordinate(p);
        const int rib = int(std::lround((p.z - firstRib) / bayLength));
        // One stone deep along the corridor: only the joints across the arch.
        m = Masonry(hit, rib * 3.0, q, {0, 0, 1}, ProfileTangent(p), 0.27, 50.0, 300 + rib, 0.52);
        m.albedo = m.albedo * (1.0 - 0.7 * Soot(p));
        return m;
    }
    case Surface::BowlRim: {
        // The lip flares outwards; its bevel faces up towards the flame.
        m.normal = Normalize(hit.normal + Vec{0, 1.1, 0});
        m.albedo = {0.75, 0.42, 0.16};
        m.gloss = 0.8;
        m.shine = 18;
        m.glow = {0.05, 0.045, 0.012};
        return m;
    }
    case Surface::BowlBody: {
        const double hammered = ValueNoise(p.x * 120 + p.z * 90, p.y * 120, 61);
        m.normal = hit.normal;
        m.albedo = Vec{0.17, 0.11, 0.05} * (0.8 + 0.3 * hammered);
        m.gloss = 0.45;
        m.shine = 14;
        return m;
    }
    case Surface::Iron:
        m.normal = hit.normal;
        m.albedo = {0.028, 0.026, 0.024};
        m.gloss = 0.05;
        m.shine = 8;
        return m;
    }
    return m;
}

// Flames light the stone a pale yellow-green, greener close by. Not the
// colours the saver draws them in (saver/display/flame_colour.h): those are
// single cells' saturated greens, while the stone takes the light of whole
// flames, white cores included. Lit in the drawn green, the stone would match
// the flames and lose the contrast that makes them stand out.
Vec FlameLight(double distance) {
    const double near = std::exp(-distance * 1.4);
    return Vec{0.95, 0.88, 0.62} * (1 - near) + Vec{0.55, 1.0, 0.42} * near;
}

// Corners gather less light: where wall meets floor and where the ribs stand
// out of the shell.
double Occlusion(const Hit& hit) {
    const Vec p = hit.point;
    const double ribCentre = firstRib + std::round((p.z - firstRib) / bayLength) * bayLength;
    const double toRib = std::max(0.0, std::fabs(p.z - ribCentre) - kRibHalfLength);
    switch (hit.surface) {
    case Surface::Floor: {
        const double wall = (toRib > 0 ? kHalfWidth : kHalfWidth - kRibDepth) - std::fabs(p.x);
        return (1 - 0.5 * std::exp(-std::max(0.0, wall) / 0.07)) *
               (1 - 0.3 * std::exp(-toRib / 0.05) * (std::fabs(p.x) > 0.8 ? 1 : 0));
    }
    case Surface::Wall:
        return (1 - 0.5 * std::exp(-p.y / 0.07)) * (1 - 0.4 * std::exp(-toRib / 0.05));
    case Surface::Vault:
        return 1 - 0.4 * std::exp(-toRib / 0.05);
    default:
        return 1;
    }
}

Vec Radiance(const Hit& hit, Vec view, int sample) {
    const Material m = Shade(hit);
    const double occlusion = Occlusion(hit);
    const Vec p = hit.point;
    Vec sum = m.glow;
    // Each sample sees the flame from a different height: soft shadows.
    const double rise = (sample + 0.5) / double(kSamplesPerSide * kSamplesPerSide);
    for (int i = 0; i < kFlames; ++i) {
        const Bowl& bowl = bowls[size_t(i)];
        const double sway = (Hash01(sample, i, 77) - 0.5) * 0.05;
        const Vec light{bowl.x + sway, bowl.y + 0.06 + 0.3 * rise, bowl.z - sway};
        Vec toLight = light - p;
        const double d2 = Dot(toLight, toLight), d = std::sqrt(d2);
        toLight = toLight * (1.0 / d);
        const double lambert = Dot(m.normal, toLight);
        if (lambert <= 0 || Dot(hit.normal, toLight) <= 0)
            continue;
        if (!Clear(p, light, i))
            continue;
        // Smoke in the air absorbs light on its way too: pools, not floodlight.
        const double power = 1.1 * std::exp(-0.8 * d) / (d2 + 0.12);
        Vec lit = m.albedo * (lambert / kPi);
        if (m.gloss > 0) {
            const Vec half = Normalize(toLight + view);
            lit = lit +
                  Vec{1, 1, 1} *
                      (m.gloss * std::pow(std::max(0.0, Dot(m.normal, half)), m.shine) * lambert);
        }
        sum = sum + lit * FlameLight(d) * (power * occlusion);
    }
    // Faint cold light from behind the viewer, so that the near stone does not
    // vanish at the screen's edges.
    const Vec fill = Normalize(Vec{0, kEyeHeight + 0.6, -1.5} - p);
    sum = sum + m.albedo * Vec{0.010, 0.011, 0.014} * std::max(0.0, Dot(m.normal, fill));
    // Smoke in the air swallows the far corridor.
    return sum * std::exp(-std::max(0.0, hit.t - 3.0) * 0.3);
}

double ToneMap(double radiance) {
    const double exposed = 1.0 - std::exp(-radiance * 1.6);
    return 255.0 * std::pow(exposed, 1.0 / 2.2);
}

// Darkens the stone behind the flames where it is too green for their glow,
// softly, and easing off over a few pixels outside their rectangles so that
// no edge shows.
void LimitFlameGreen(FloatImage* image) {
    constexpr double feather = 14;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            double ceiling = 255;
            for (int flame = 0; flame < kFlames; ++flame) {
                const ScreenRect area = FlameRectangle(flame);
                const double dx = std::max({0, area.left - x, x - area.right});
                const double dy = std::max({0, area.top - y, y - area.bottom});
                const double away = std::min(1.0, std::sqrt(dx * dx + dy * dy) / feather);
                // A margin of one and a half steps under the limit leaves room
                // for the dither.
                const double inside = (63 - FlameGlowGreen(flame) - 1.5) * 255.0 / 63.0;
                ceiling = std::min(ceiling, inside + (255 - inside) * Smooth(away));
            }
            float* p = image->at(x, y);
            const double knee = 0.7 * ceiling;
            if (p[1] <= knee)
                continue;
            const double room = ceiling - knee;
            const double green = knee + room * (1 - std::exp(-(p[1] - knee) / room));
            const double scale = green / p[1];
            for (int c = 0; c < 3; ++c)
                p[c] = float(p[c] * scale);
        }
}

} // namespace

const std::array<Bowl, kFlames>& CorridorBowls() {
    return bowls;
}

int FlameGreenLimit(int x, int y) {
    int glow = 0;
    for (int flame = 0; flame < kFlames; ++flame) {
        const ScreenRect area = FlameRectangle(flame);
        if (x >= area.left && x <= area.right && y >= area.top && y <= area.bottom)
            glow = std::max(glow, FlameGlowGreen(flame));
    }
    return 63 - glow;
}

CorridorPicture RenderCorridor() {
    CorridorPicture picture;
    picture.image = FloatImage(kCorridorWidth, kCorridorHeight);
    picture.tags.resize(size_t(kCorridorWidth) * kCorridorHeight);
    constexpr int n = kSamplesPerSide;
    for (int y = 0; y < kCorridorHeight; ++y)
        for (int x = 0; x < kCorridorWidth; ++x) {
            Vec colour;
            int votes[7][kFlames + 1] = {};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const int sample = sy * n + sx;
                    const double jx = Hash01(x, y, sample * 2), jy = Hash01(x, y, sample * 2 + 1);
                    const double px = x + (sx + jx) / n, py = y + (sy + jy) / n;
                    const Vec dir{(px - kCentreX) / kFocal, (kCentreY - py) / kFocal, 1};
                    const Hit hit = Trace(dir);
                    if (hit.t < 400) {
                        const Vec view = Normalize(dir * -1.0);
                        // Light samples rotate with the pixel so that neighbours
                        // see different flame heights and the shadows' edges dither.
                        const int lightSample =
                            (sample + int(Hash(uint32_t(x), uint32_t(y)) % 9u)) % 9;
                        colour = colour + Radiance(hit, view, lightSample);
                    }
                    ++votes[int(hit.surface)][hit.bowl + 1];
                }
            colour = colour * (1.0 / (n * n));
            float* out = picture.image.at(x, y);
            out[0] = float(ToneMap(colour.x));
            out[1] = float(ToneMap(colour.y));
            out[2] = float(ToneMap(colour.z));
            int bestSurface = 0, bestBowl = 0;
            for (int s = 0; s < 7; ++s)
                for (int b = 0; b <= kFlames; ++b)
                    if (votes[s][b] > votes[bestSurface][bestBowl]) {
                        bestSurface = s;
                        bestBowl = b;
                    }
            picture.tags[size_t(y) * kCorridorWidth + size_t(x)] = {Surface(bestSurface),
                                                                    int8_t(bestBowl - 1)};
        }
    LimitFlameGreen(&picture.image);
    return picture;
}

std::vector<uint8_t> FlameGreenLimits() {
    std::vector<uint8_t> limits(size_t(kCorridorWidth) * kCorridorHeight);
    for (int y = 0; y < kCorridorHeight; ++y)
        for (int x = 0; x < kCorridorWidth; ++x)
            limits[size_t(y) * kCorridorWidth + size_t(x)] = uint8_t(FlameGreenLimit(x, y));
    return limits;
}
