// Writes the corridor picture.
#include "bmp.h"
#include "corridor.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const CorridorPicture corridor = RenderCorridor();
    // FlameGreenLimits covers the whole picture row by row, the same pixel order QuantizeFor565
    // reads its limits in.
    const IndexedImage picture = QuantizeFor565(corridor.image, FlameGreenLimits());
    // Exits 0 once corridor.bmp is written, 1 if writing fails.
    return WriteFileBytes(dir + "/corridor.bmp", EncodeBmp8(picture)) ? 0 : 1;
}
