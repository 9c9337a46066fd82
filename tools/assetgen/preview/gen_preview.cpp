// The preview picture: a still of the saver as it looks running. The corridor
// picture as the 16-bit display shows it, the torch fire's own simulation and
// drawing after its first seconds, the emblem rendered by our engine from the
// saver's own scene and copied over with black as the transparent colour,
// then a filtered reduction to the preview's size.
#include "bmp.h"
#include "preview_still.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<uint8_t> file;
    RgbImage corridor;
    if (!ReadFileBytes(dir + "/corridor.bmp", &file) || !DecodeBmp(file, &corridor) ||
        corridor.width != kCorridorWidth || corridor.height != kCorridorHeight) {
        std::fprintf(stderr, "%s: no corridor picture in %s\n", argv[0], dir.c_str());
        return 1;
    }
    std::vector<uint16_t> frame = ShowOnDisplay(corridor);
    BurnFire(&frame);
    if (!ShowEmblem(dir, &frame)) {
        std::fprintf(stderr, "%s: cannot render the emblem from %s\n", argv[0], dir.c_str());
        return 1;
    }
    const IndexedImage preview = QuantizeFor565(Reduce(frame), {});
    return WriteFileBytes(dir + "/preview.bmp", EncodeBmp8(preview)) ? 0 : 1;
}
