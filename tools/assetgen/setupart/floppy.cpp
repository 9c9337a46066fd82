// The program icon: a 3.5-inch floppy disk seen from its label side, metal
// shutter at the top, the cut corner at the top right.
#include "setupart.h"

#include <algorithm>

namespace {

// Pixel rectangles, inclusive.
struct Box {
    // Both edges are included: the large shutter {8, 1, 22, 12} covers 15 columns and 12 lines.
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// One icon size's geometry in pixel coordinates; shutter, slot, label and holes lie inside body.
struct FloppyLayout {
    int size;
    Box body;
    int chamfer;
    Box shutter, slot, label;
    int labelBand;               // lines of the coloured band at the label's top
    std::vector<int> ruledLines; // label lines that carry a ruling
    std::vector<Box> holes;      // write-protect and density windows
};

const FloppyLayout kLarge = {32,
                             {1, 1, 30, 30},
                             4,
                             {8, 1, 22, 12},
                             {16, 3, 19, 10},
                             {5, 15, 26, 29},
                             2,
                             {20, 23, 26},
                             {{2, 26, 3, 27}, {28, 26, 29, 27}}};

// 16 by 16 with the body filling the whole square and no holes.
const FloppyLayout kSmall = {16, {0, 0, 15, 15}, 2, {4, 0, 11, 6}, {8, 1, 9, 5}, {2, 8, 13, 15},
                             1,  {11, 13},       {}};

// The sixteen colours every display of the icon's age could show.
const std::vector<Rgb> kVgaPalette = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Chooses the colours and, in DrawFloppy, the bit depth: Flat maps to the 16 VGA colours at 4
// bits, Shaded quantizes to 256 colours at 8 bits, Mono maps to black and white at 1 bit.
enum class Style { Flat, Shaded, Mono };

bool InBody(const FloppyLayout& f, int x, int y) {
    const Box& b = f.body;
    if (!b.Holds(x, y))
        return false;
    if ((x - (b.right - f.chamfer)) > (y - b.top))
        return false;
    // The three square corners are rounded by one pixel.
    bool cornerX = x == b.left || x == b.right, cornerY = y == b.top || y == b.bottom;
    // The top-right pixel is exempt because the chamfer has already removed it.
    return !(cornerX && cornerY && !(x == b.right && y == b.top));
}

// A pixel is outline when any 4-neighbour is outside the body. Neighbours beyond the square fail
// Holds, so the body's outer rows and columns are always outline.
bool OnOutline(const FloppyLayout& f, int x, int y) {
    return !InBody(f, x - 1, y) || !InBody(f, x + 1, y) || !InBody(f, x, y - 1) ||
           !InBody(f, x, y + 1);
}

Rgb Mix(Rgb a, Rgb b, float t) {
    // Rounds to the nearest value: Mix from 0 to 255 at t = 0.35 gives 89.25 + 0.5, which
    // truncates to 89.
    auto lerp = [t](uint8_t p, uint8_t q) { return uint8_t(p + (q - p) * t + 0.5f); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

Rgb FloppyPixel(const FloppyLayout& f, Style style, int x, int y) {
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    float down = float(y - f.body.top) / float(f.body.bottom - f.body.top);
    float across = float(x - f.body.left) / float(f.body.right - f.body.left);
    // The order of the tests sets precedence: outline over everything, slot over shutter metal,
    // shutter before label, and holes only where neither shutter nor label is.
    if (OnOutline(f, x, y))
        return black;
    if (f.shutter.Holds(x, y)) {
        bool edge = x == f.shutter.left || x == f.shutter.right || y == f.shutter.bottom;
        if (f.slot.Holds(x, y))
            return style == Style::Mono   ? black
                   : style == Style::Flat ? Rgb{0, 0, 0}
                                          : Mix({52, 46, 40}, {24, 20, 18}, down);
        if (style == Style::Mono)
            return edge ? black : white;
        if (style == Style::Flat)
            return edge ? Rgb{128, 128, 128} : Rgb{192, 192, 192};
        // Brushed metal: a soft sheen running from the left edge to the right.
        float sheen = 1.0f - std::min(1.0f, std::abs(across - 0.35f) * 2.2f);
        Rgb metal = Mix({150, 156, 166}, {236, 240, 246}, sheen);
        return edge ? Mix(metal, {70, 74, 82}, 0.6f) : metal;
    }
    if (f.label.Holds(x, y)) {
        bool band = y < f.label.top + f.labelBand;
        bool ruled = std::find(f.ruledLines.begin(), f.ruledLines.end(), y) != f.ruledLines.end() &&
                     x > f.label.left && x < f.label.right;
        if (style == Style::Mono)
            return ruled || band ? black : white;
        if (style == Style::Flat)
            return band ? Rgb{255, 0, 0} : ruled ? Rgb{0, 0, 255} : white;
        if (band)
            return Mix({226, 64, 52}, {176, 34, 30}, float(y - f.label.top) / float(f.labelBand));
        return ruled ? Rgb{120, 146, 204} : Mix({255, 255, 250}, {226, 226, 218}, down);
    }
    for (const Box& hole : f.holes)
        if (hole.Holds(x, y))
            return style == Style::Mono ? white : black;
    if (style == Style::Mono)
        return black;
    if (style == Style::Flat)
        return Rgb{0, 0, 128};
    // Plastic body: lit from the top left, a bright rim along those edges.
    bool rim = x == f.body.left + 1 || y == f.body.top + 1;
    Rgb plastic = Mix({58, 84, 168}, {18, 28, 84}, 0.6f * down + 0.4f * across);
    return rim ? Mix(plastic, white, 0.35f) : plastic;
}

IconImage DrawFloppy(const FloppyLayout& f, Style style) {
    RgbImage image(f.size, f.size);
    std::vector<uint8_t> transparent(size_t(f.size) * size_t(f.size), 0);
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x) {
            // Transparent pixels are black so that the mask alone decides.
            bool inside = InBody(f, x, y);
            // The mask is 1 wherever InBody fails, including the chamfer and the rounded corners.
            transparent[size_t(y * f.size + x)] = inside ? 0 : 1;
            image.at(x, y) = inside ? FloppyPixel(f, style, x, y) : Rgb{};
        }
    IconImage icon;
    icon.transparent = transparent;
    switch (style) {
    case Style::Flat:
        icon.picture = MapToPalette(image, kVgaPalette, false);
        icon.bitsPerPixel = 4;
        break;
    case Style::Shaded:
        icon.picture = QuantizeImage(image, 256, false);
        icon.bitsPerPixel = 8;
        break;
    case Style::Mono:
        icon.picture = MapToPalette(image, {{0, 0, 0}, {255, 255, 255}}, false);
        icon.bitsPerPixel = 1;
        break;
    }
    return icon;
}

} // namespace

// Four images: the three styles at 32 pixels, then Flat at 16.
std::vector<IconImage> DrawFloppyIcon() {
    return {DrawFloppy(kLarge, Style::Flat), DrawFloppy(kLarge, Style::Shaded),
            DrawFloppy(kLarge, Style::Mono), DrawFloppy(kSmall, Style::Flat)};
}
