/*
 * Turns a picture with fractional colours into an 8-bit indexed image whose palette colours pass
 * through a 5-6-5 conversion unchanged. ChoosePalette snaps every pixel to a 5-6-5 colour, lets
 * QuantizeImage pick representatives, snaps those again and keeps at most 256 distinct ones behind
 * black. QuantizeFor565 then dithers the unsnapped picture against that palette, leaving out
 * colours whose green field exceeds each pixel's limit.
 */
#include "corridor.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour whose 8-bit components are the exact expansions of 5-6-5 fields:
// truncating and rounding converters both give back the same fields.
Rgb Snap565(float r, float g, float b) {
    // Rounds to the nearest field value, e.g. 100 with 31 levels gives lround(12.16) = 12.
    auto field = [](float v, int levels) {
        return int(std::lround(std::clamp(v, 0.0f, 255.0f) * float(levels) / 255.0f));
    };
    // From565 repeats the top bits, so red 12 becomes 99, and both 99 >> 3 and lround(99 * 31 /
    // 255) give 12 again.
    return From565(uint16_t((field(r, 31) << 11) | (field(g, 63) << 5) | field(b, 31)));
}

float Distance(const Rgb& c, const float* want) {
    float dr = float(c.r) - want[0], dg = float(c.g) - want[1], db = float(c.b) - want[2];
    // Weighted squared distance: green errors count most, blue least.
    return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

std::vector<Rgb> ChoosePalette(const FloatImage& image) {
    RgbImage snapped(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float* p = image.at(x, y);
            snapped.at(x, y) = Snap565(p[0], p[1], p[2]);
        }
    // Black first: it meets every green limit.
    std::vector<Rgb> palette{{0, 0, 0}};
    // The quantizer's colours need not be 5-6-5 exact, so each is snapped again, and colours that
    // snap alike are kept once.
    for (const Rgb& c : QuantizeImage(snapped, 256, false).palette) {
        Rgb exact = Snap565(c.r, c.g, c.b);
        if (palette.size() < 256 &&
            std::find(palette.begin(), palette.end(), exact) == palette.end())
            palette.push_back(exact);
    }
    return palette;
}

} // namespace

uint16_t To565(const Rgb& colour) {
    return uint16_t(((colour.r >> 3) << 11) | ((colour.g >> 2) << 5) | (colour.b >> 3));
}

// Bit replication maps field 0 to 0 and each field's maximum to 255.
Rgb From565(uint16_t pixel) {
    int r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)),
            uint8_t((b << 3) | (b >> 2))};
}

IndexedImage QuantizeFor565(const FloatImage& image, const std::vector<uint8_t>& greenLimit) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette = ChoosePalette(image);
    out.indices.resize(size_t(image.width) * size_t(image.height));
    const int w = image.width;
    // Serpentine Floyd-Steinberg: alternating direction keeps the dither from
    // drifting into diagonal worms across the long dark gradients.
    std::vector<float> error(size_t(w + 2) * 3 * 2, 0.0f);
    // Two error rows of w + 2 pixels alternate; the padding pixel at each end takes spill from the
    // first and last columns.
    for (int y = 0; y < image.height; ++y) {
        float* here = &error[size_t(y % 2) * size_t(w + 2) * 3];
        float* next = &error[size_t((y + 1) % 2) * size_t(w + 2) * 3];
        std::fill(next, next + size_t(w + 2) * 3, 0.0f);
        const int step = y % 2 == 0 ? 1 : -1;
        for (int n = 0; n < w; ++n) {
            const int x = step > 0 ? n : w - 1 - n;
            const size_t pixel = size_t(y) * size_t(w) + size_t(x);
            // 63 is the largest 6-bit green, so an empty limit list excludes nothing.
            const int limit = greenLimit.empty() ? 63 : greenLimit[pixel];
            const float* p = image.at(x, y);
            float* e = here + size_t(x + 1) * 3;
            float want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(p[c] + e[c], 0.0f, 255.0f);
            int best = -1;
            float bestDistance = 0;
            for (size_t i = 0; i < out.palette.size(); ++i) {
                // Black at index 0 passes every limit, so best is always set.
                if ((out.palette[i].g >> 2) > limit)
                    continue;
                float d = Distance(out.palette[i], want);
                if (best < 0 || d < bestDistance) {
                    best = int(i);
                    bestDistance = d;
                }
            }
            out.indices[pixel] = uint8_t(best);
            const Rgb& got = out.palette[size_t(best)];
            const float err[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
            for (int c = 0; c < 3; ++c) {
                // With step -1 the 7/16 and 1/16 shares go to the left instead.
                e[step * 3 + c] += err[c] * 7 / 16;
                next[size_t(x + 1 - step) * 3 + size_t(c)] += err[c] * 3 / 16;
                next[size_t(x + 1) * 3 + size_t(c)] += err[c] * 5 / 16;
                next[size_t(x + 1 + step) * 3 + size_t(c)] += err[c] * 1 / 16;
            }
        }
    }
    return out;
}
