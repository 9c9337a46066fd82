// The corridor picture: a vaulted stone corridor with three torch bowls on
// each wall, ray-traced from analytic geometry, and the palette that carries
// it onto a 5-6-5 display without bands.
#pragma once
#include "flame_colour.h"
#include "flame_layout.h"
#include "image.h"
#include "screen.h"

#include <array>
#include <cstdint>
#include <vector>

// The picture fills the saver's screen.
constexpr int kCorridorWidth = kScreenWidth;
constexpr int kCorridorHeight = kScreenHeight;

// Colour planes with fractional values (0-255, as displayed), before the
// palette is chosen.
struct FloatImage {
    int width = 0, height = 0;
    std::vector<float> rgb; // three values a pixel, row 0 is the top line
    FloatImage() = default;
    FloatImage(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {}
    float* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const float* at(int x, int y) const {
        return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

enum class Surface : uint8_t { Floor, Wall, Vault, Rib, BowlRim, BowlBody, Iron };

// One torch bowl under each flame, in the flames' order; its rim's nearest
// point lies on the line below the flame's hot-spot band.
struct Bowl {
    // World position (x right, y up from the floor, z into the corridor) of
    // the rim's centre, and the rim's radius.
    double x, y, z, radius;
};

const std::array<Bowl, kFlames>& CorridorBowls();

// What covers a pixel: the surface seen through most of it and, on a bowl or
// its iron, which bowl (-1 elsewhere).
struct PixelTag {
    Surface surface;
    int8_t bowl;
};

struct CorridorPicture {
    FloatImage image;
    std::vector<PixelTag> tags; // row 0 is the top line
    const PixelTag& tag(int x, int y) const { return tags[size_t(y) * kCorridorWidth + size_t(x)]; }
};

CorridorPicture RenderCorridor();

// Highest 6-bit green a picture pixel may have so that the flames' additive
// glow over it never carries into red.
int FlameGreenLimit(int x, int y);
std::vector<uint8_t> FlameGreenLimits(); // for the whole picture, row 0 first

// Chooses at most 256 colours that a 5-6-5 display shows exactly as given and
// diffuses the error against them, so the dither survives the display's own
// conversion. Pixels keep their 6-bit green at or below `greenLimit` (one value
// a pixel; empty for no limit).
IndexedImage QuantizeFor565(const FloatImage& image, const std::vector<uint8_t>& greenLimit);

// The 5-6-5 pixel value a GDI copy makes of a palette colour, and back.
uint16_t To565(const Rgb& colour);
Rgb From565(uint16_t pixel);
