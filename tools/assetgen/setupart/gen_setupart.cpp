// Writes the setup program's flags, mascot and icon into the asset folder.
#include "bmp.h"
#include "setupart.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Expects exactly one argument, the asset folder; any other count prints usage and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The && chain stops at the first failed write, leaving later files unwritten; flags are
    // reduced to 256 colours for 8-bit BMPs.
    bool ok = WriteFileBytes(dir + "/setup_flag_uk.bmp",
                             EncodeBmp8(QuantizeImage(DrawBritishFlag(), 256, false))) &&
              WriteFileBytes(dir + "/setup_flag_de.bmp",
                             EncodeBmp8(QuantizeImage(DrawGermanFlag(), 256, false))) &&
              WriteFileBytes(dir + "/setup_mascot.bmp", EncodeBmp24(DrawMascot())) &&
              WriteFileBytes(dir + "/setup_floppy.ico", EncodeIcon(DrawFloppyIcon()));
    // Returns 1 when any write failed.
    return ok ? 0 : 1;
}
