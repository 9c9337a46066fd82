/*
 * Reduces an RGB image to an indexed one by median cut, then maps pixels to the resulting palette.
 * QuantizeImage counts each distinct colour, then repeatedly splits the range of colours with the
 * widest weighted channel spread at its pixel-count median. Each final range becomes one palette
 * entry, the count-weighted mean of its colours. MapToPalette picks the nearest entry per pixel,
 * optionally diffusing the error Floyd–Steinberg style through two rolling error rows.
 * DownscaleImage is a separate box-filter shrink.
 */
#include "image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace {

struct ColourCount {
    Rgb colour;
    uint32_t count;
};

// Half-open range [begin, end) into the colour list; splitting reorders only that range in place,
// so the boxes always tile the whole list.
struct Box {
    size_t begin, end; // range in the colour list
};

int Channel(const Rgb& c, int axis) {
    return axis == 0 ? c.r : axis == 1 ? c.g : c.b;
}

// The axis with the widest spread, weighted as the eye weighs the primaries.
int WidestAxis(const std::vector<ColourCount>& colours, const Box& box, int* spread) {
    // Bounds start inverted so the first colour sets both; weighted spread, e.g. red span 100
    // gives 300 and green span 80 gives 320, so green wins, and ties keep the lower axis.
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[size_t(a)] = std::min(lo[size_t(a)], Channel(colours[i].colour, a));
            hi[size_t(a)] = std::max(hi[size_t(a)], Channel(colours[i].colour, a));
        }
    const std::array<int, 3> weight{3, 4, 2};
    int best = 0, bestSpread = -1;
    for (int a = 0; a < 3; ++a) {
        int s = (hi[size_t(a)] - lo[size_t(a)]) * weight[size_t(a)];
        if (s > bestSpread) {
            bestSpread = s;
            best = a;
        }
    }
    *spread = bestSpread;
    return best;
}

int Distance(const Rgb& a, float r, float g, float b) {
    float dr = float(a.r) - r, dg = float(a.g) - g, db = float(a.b) - b;
    // Same 3:4:2 channel weights as WidestAxis, squared differences, truncated to int.
    return int(dr * dr * 3 + dg * dg * 4 + db * db * 2);
}

uint8_t Nearest(const std::vector<Rgb>& palette, float r, float g, float b) {
    // Needs a non-empty palette; on equal distances the earlier entry is kept.
    int best = 0, bestDistance = Distance(palette[0], r, g, b);
    for (size_t i = 1; i < palette.size(); ++i) {
        int d = Distance(palette[i], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

uint8_t Clamp8(float v) {
    // Rounds to nearest after clamping, so 254.6 gives 255 and negative means give 0.
    return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

} // namespace

IndexedImage QuantizeImage(const RgbImage& image, int colours, bool dither) {
    std::vector<ColourCount> list;
    {
        // Sorting a copy puts equal colours next to each other, so one pass counts them; the list
        // comes out ordered by r, g, b.
        std::vector<Rgb> sorted = image.pixels;
        std::sort(sorted.begin(), sorted.end(), [](const Rgb& a, const Rgb& b) {
            return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
        });
        for (const Rgb& c : sorted) {
            if (!list.empty() && list.back().colour == c)
                ++list.back().count;
            else
                list.push_back({c, 1});
        }
    }
    std::vector<Box> boxes{{0, list.size()}};
    // Stops at `colours` boxes or when no box has two or more colours with a spread above zero.
    while (int(boxes.size()) < colours) {
        // Split the box with the widest spread that still holds two colours.
        int pick = -1, pickSpread = 0, pickAxis = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            int spread = 0;
            int axis = WidestAxis(list, boxes[i], &spread);
            if (spread > pickSpread) {
                pick = int(i);
                pickSpread = spread;
                pickAxis = axis;
            }
        }
        if (pick < 0)
            break;
        Box box = boxes[size_t(pick)];
        auto first = list.begin() + long(box.begin), last = list.begin() + long(box.end);
        // Only this box's range is reordered, by the chosen channel alone, so other boxes' ranges
        // stay valid.
        std::stable_sort(first, last, [pickAxis](const ColourCount& a, const ColourCount& b) {
            return Channel(a.colour, pickAxis) < Channel(b.colour, pickAxis);
        });
        uint64_t total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        uint64_t half = 0;
        size_t split = box.begin;
        // Takes entries while the running count stays within half the total, never past end - 1,
        // so the right box keeps at least one colour; counts 5, 1, 1 (total 7, half 3) take none
        // here.
        while (split < box.end - 1 && half + list[split].count <= total / 2)
            half += list[split++].count;
        // Forces the left box to hold at least one colour, so in the 5, 1, 1 case the boxes become
        // {5} and {1, 1}.
        if (split == box.begin)
            split = box.begin + 1;
        boxes[size_t(pick)] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        // Averages weighted by pixel count, so a colour covering many pixels pulls its entry
        // towards itself.
        double r = 0, g = 0, b = 0, n = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            r += double(list[i].colour.r) * list[i].count;
            g += double(list[i].colour.g) * list[i].count;
            b += double(list[i].colour.b) * list[i].count;
            n += list[i].count;
        }
        palette.push_back({Clamp8(float(r / n)), Clamp8(float(g / n)), Clamp8(float(b / n))});
    }
    return MapToPalette(image, palette, dither);
}

IndexedImage MapToPalette(const RgbImage& image, const std::vector<Rgb>& palette, bool dither) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette = palette;
    out.indices.resize(image.pixels.size());
    const size_t w = size_t(image.width);
    // Two rows of (width + 2) RGB floats, chosen by y parity; the extra cell at each end absorbs
    // error pushed past x = -1 or x = width.
    std::vector<float> error((w + 2) * 3 * 2, 0.0f); // this line and the next, one guard each side
    for (int y = 0; y < image.height; ++y) {
        float* here = &error[(y % 2) * (w + 2) * 3];
        float* next = &error[((y + 1) % 2) * (w + 2) * 3];
        // The next row still holds the errors from two rows back, so it is zeroed before this row
        // adds to it.
        std::fill(next, next + (w + 2) * 3, 0.0f);
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.at(x, y);
            // The + 1 skips the left guard cell, so e is this pixel's accumulated error.
            float* e = here + (size_t(x) + 1) * 3;
            float want[3] = {float(p.r), float(p.g), float(p.b)};
            if (dither)
                for (int c = 0; c < 3; ++c)
                    want[c] = std::clamp(want[c] + e[c], 0.0f, 255.0f);
            uint8_t index = Nearest(palette, want[0], want[1], want[2]);
            out.at(x, y) = index;
            if (!dither)
                continue;
            const Rgb& got = palette[index];
            float err[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
            for (int c = 0; c < 3; ++c) {
                // Error is spread 7/16 right, 3/16 below-left, 5/16 below, 1/16 below-right; in
                // next the guard offset makes x * 3 the below-left cell.
                e[3 + c] += err[c] * 7 / 16;
                next[(size_t(x)) * 3 + c] += err[c] * 3 / 16;
                next[(size_t(x) + 1) * 3 + c] += err[c] * 5 / 16;
                next[(size_t(x) + 2) * 3 + c] += err[c] * 1 / 16;
            }
        }
    }
    return out;
}

RgbImage DownscaleImage(const RgbImage& image, int factor) {
    // Integer division drops the leftover right and bottom pixels when the size is not a multiple
    // of factor.
    RgbImage out(image.width / factor, image.height / factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const Rgb& p = image.at(x * factor + dx, y * factor + dy);
                    r += p.r;
                    g += p.g;
                    b += p.b;
                }
            unsigned n = unsigned(factor * factor);
            // Adding n / 2 rounds the mean to nearest: factor 2 with sum 6 gives (6 + 2) / 4 = 2.
            out.at(x, y) = {uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n),
                            uint8_t((b + n / 2) / n)};
        }
    return out;
}
