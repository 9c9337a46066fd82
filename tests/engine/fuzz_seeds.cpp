// Writes valid `.x` files into the folder given, as seeds for the fuzzer.
#include "engine_support.h"

#include <cstdio>
#include <string>

using namespace enginetest;

static bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    MeshSpec plain = Quad(0, 0, 0, 1);
    plain.withMaterial = false;
    plain.withNormals = false;
    bool ok = Save(folder + "/quad.x", WriteMesh(Quad(0, 0, 0, 1))) &&
              Save(folder + "/cube.x", WriteMesh(Cube(2))) &&
              Save(folder + "/plain.x", WriteMesh(plain));
    return ok ? 0 : 1;
}
