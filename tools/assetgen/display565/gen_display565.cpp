// The Linux program's pictures, display-ready: the corridor and the emblem's
// texture as the Windows saver's GDI copy puts them on its 16-bit 565
// surfaces, so the program carries the very pixels the saver composes from.
// A .565 file: width and height, then the pixels row by row from the top line,
// every value 16 bits little-endian.
#include "bmp.h"
#include "corridor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void AppendWord(std::vector<uint8_t>* bytes, uint16_t word) {
    bytes->push_back(uint8_t(word & 0xFF));
    bytes->push_back(uint8_t(word >> 8));
}

bool ConvertPicture(const std::string& dir, const std::string& name) {
    std::vector<uint8_t> file;
    RgbImage picture;
    if (!ReadFileBytes(dir + "/" + name + ".bmp", &file) || !DecodeBmp(file, &picture))
        return false;
    std::vector<uint8_t> out;
    AppendWord(&out, uint16_t(picture.width));
    AppendWord(&out, uint16_t(picture.height));
    for (const Rgb& colour : picture.pixels)
        AppendWord(&out, To565(colour));
    return WriteFileBytes(dir + "/" + name + ".565", out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    for (const char* name : {"corridor", "emblem"})
        if (!ConvertPicture(argv[1], name)) {
            std::fprintf(stderr, "%s: cannot convert %s.bmp in %s\n", argv[0], name, argv[1]);
            return 1;
        }
    return 0;
}
