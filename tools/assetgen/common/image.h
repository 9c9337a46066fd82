// Pictures as the asset generators make them: true-colour while drawing,
// palettized when written for the programs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // row 0 is the top line
    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<Rgb> palette;     // at most 256 entries
    std::vector<uint8_t> indices; // row 0 is the top line
    uint8_t& at(int x, int y) { return indices[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t at(int x, int y) const { return indices[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reduces a picture to at most `colours` palette entries by median cut. With
// `dither`, the quantization error is diffused (Floyd-Steinberg) so that smooth
// gradients show no bands. Deterministic: the same picture gives the same result.
IndexedImage QuantizeImage(const RgbImage& image, int colours, bool dither);

// Maps a picture onto a given palette (nearest colour, optionally dithered).
IndexedImage MapToPalette(const RgbImage& image, const std::vector<Rgb>& palette, bool dither);

// Box-filtered reduction by an integer factor in each direction.
RgbImage DownscaleImage(const RgbImage& image, int factor);
