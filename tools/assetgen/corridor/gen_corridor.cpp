// Provisional corridor, preview picture and icon: a dark field with the six
// torch bowls placed under the flames' hot-spot bands.
#include "bmp.h"
#include "ico.h"

#include <cstdio>
#include <string>

namespace {

struct Bowl {
    int centreX, rimY, halfWidth;
};

// Centre of each hot-spot band and the line just below it.
const Bowl kBowls[6] = {{177, 225, 14}, {451, 226, 14}, {212, 257, 9},
                        {416, 257, 9},  {233, 276, 5},  {396, 277, 5}};

RgbImage DrawCorridor() {
    RgbImage image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t v = uint8_t(20 + (x / 32 + y / 16) % 2 * 8);
            image.at(x, y) = {v, v, uint8_t(v + 2)};
        }
    for (const Bowl& bowl : kBowls)
        for (int y = bowl.rimY; y < bowl.rimY + bowl.halfWidth; ++y)
            for (int x = bowl.centreX - bowl.halfWidth; x <= bowl.centreX + bowl.halfWidth; ++x)
                image.at(x, y) = {110, 80, 40};
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    RgbImage corridor = DrawCorridor();
    IndexedImage icon = QuantizeImage(DownscaleImage(corridor, 20), 16, false);
    IconImage big{icon, 8, {}};
    bool ok =
        WriteFileBytes(dir + "/corridor.bmp", EncodeBmp8(QuantizeImage(corridor, 256, false))) &&
        WriteFileBytes(dir + "/preview.bmp",
                       EncodeBmp8(QuantizeImage(DownscaleImage(corridor, 4), 256, false))) &&
        WriteFileBytes(dir + "/emblem.ico", EncodeIcon({big}));
    return ok ? 0 : 1;
}
