// The language flags. Both use the 3:5 land proportions, the nearest to the
// 30x19 picture the dialog has room for.
#include "setupart.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 30, kHeight = 19;

// Union Flag colours (Pantone 280 and 186 as commonly given in sRGB).
constexpr Rgb kUnionBlue{1, 33, 105};
constexpr Rgb kUnionRed{200, 16, 46};
constexpr Rgb kWhite{255, 255, 255};

// Bundesflagge colours (black, RAL 3020 traffic red, RAL 1021 rapeseed yellow).
constexpr Rgb kGermanBlack{0, 0, 0};
constexpr Rgb kGermanRed{221, 0, 0};
constexpr Rgb kGermanGold{255, 206, 0};

// Design units: the flag is 50 wide and 30 high, centred on the origin, y down.
Rgb UnionFlagAt(double u, double v) {
    const double halfW = 25, halfH = 15;
    // Cross of St George, 6 wide, with a white border making it 10 wide.
    if (std::fabs(u) < 3 || std::fabs(v) < 3)
        return kUnionRed;
    if (std::fabs(u) < 5 || std::fabs(v) < 5)
        return kWhite;
    // Saltires: signed distance from the diagonal through this quarter's
    // corner, positive on the side that turns the arm counter-clockwise about
    // the centre. St Patrick's red lies 2 wide on that side, so the broad white is
    // uppermost next to the hoist.
    double cu = u < 0 ? -halfW : halfW, cv = v < 0 ? -halfH : halfH;
    double across = (u * cv - v * cu) / std::hypot(cu, cv);
    if (across > 0 && across < 2)
        return kUnionRed;
    if (std::fabs(across) < 3)
        return kWhite;
    return kUnionBlue;
}

Rgb Average(const double sum[3], int samples) {
    auto channel = [&](int c) { return uint8_t(std::lround(sum[c] / samples)); };
    return {channel(0), channel(1), channel(2)};
}

} // namespace

RgbImage DrawBritishFlag() {
    // The diagonals fall between pixels, so each pixel averages 8x8 samples.
    constexpr int kSamples = 8;
    RgbImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    double u = (x + (sx + 0.5) / kSamples) * 50.0 / kWidth - 25;
                    double v = (y + (sy + 0.5) / kSamples) * 30.0 / kHeight - 15;
                    Rgb c = UnionFlagAt(u, v);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
            image.at(x, y) = Average(sum, kSamples * kSamples);
        }
    return image;
}

RgbImage DrawGermanFlag() {
    // Three equal bands; 19 lines split 6, 7, 6 keep the edges sharp.
    RgbImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.at(x, y) = y < 6 ? kGermanBlack : y < 13 ? kGermanRed : kGermanGold;
    return image;
}
