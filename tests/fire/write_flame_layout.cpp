// Writes the flames' layout as JSON for the tests that look at the running
// saver: they find the flames where the saver draws them, by its own header.
#include "flame_colour.h"
#include "flame_layout.h"

#include <cstdio>

namespace {

void WriteRect(std::FILE* out, const char* name, const ScreenRect& r) {
    std::fprintf(out, "\"%s\": [%d, %d, %d, %d]", name, r.left, r.top, r.right, r.bottom);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "{\n  \"flames\": [\n");
    for (int k = 0; k < kFlames; ++k) {
        std::fprintf(out, "    {\"name\": \"%s\", ", kFlameNames[k]);
        WriteRect(out, "rectangle", FlameRectangle(k));
        std::fprintf(out, ", ");
        WriteRect(out, "hot_spot_band", HotSpotBand(k));
        std::fprintf(out, "}%s\n", k + 1 < kFlames ? "," : "");
    }
    // The colours of every heat above the glow limit, 5-6-5, hottest last.
    std::fprintf(out, "  ],\n  \"hot_colours\": [");
    for (int heat = kGlowLimit + 1; heat < 256; ++heat)
        std::fprintf(out, "%s%d", heat > kGlowLimit + 1 ? ", " : "", FlameColour(heat));
    std::fprintf(out, "]\n}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
