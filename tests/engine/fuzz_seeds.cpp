// Writes the fuzzer's seeds into the folder given: eight bytes of settings
// (see engine_fuzz.cpp) and a valid `.x` file each, among them the emblem
// mesh the saver ships and a material referenced many times.
#include "engine_support.h"

#include <cstdio>
#include <string>

using namespace enginetest;

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& settings,
          const std::vector<uint8_t>& file) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(settings.data(), 1, settings.size(), out) == settings.size() &&
              std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    uint8_t buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes->insert(bytes->end(), buffer, buffer + got);
    return std::fclose(in) == 0 && !bytes->empty();
}

// A square whose material list names one top-level material many times.
std::vector<uint8_t> ManyReferences(uint32_t references) {
    XWriter x;
    x.Open("Material", "Shared").Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0});
    x.Open("TextureFilename").String(std::string(2048, 't')).Close().Close();
    x.Open("Mesh").Integers({4}).Floats({-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});
    x.Integers({1, 4, 0, 1, 2, 3});
    x.Open("MeshTextureCoords").Integers({4}).Floats({0, 0, 1, 0, 1, 1, 0, 1}).Close();
    x.Open("MeshMaterialList").Integers({references, 1, 0});
    for (uint32_t i = 0; i < references; ++i)
        x.Token(10).Name("Shared").Token(11);
    x.Close().Close();
    return x.bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::vector<uint8_t> emblem;
    if (!ReadFile(KELTO_ASSET_DIR "/emblem.x", &emblem)) {
        std::fprintf(stderr, "no emblem mesh in %s\n", KELTO_ASSET_DIR);
        return 1;
    }
    MeshSpec plain = Quad(0, 0, 0, 1);
    plain.withMaterial = false;
    plain.withNormals = false;
    // Settings: flags (lit 1, textured 2, power-of-two picture 4, 555 8,
    // material 16, directional light 32, failed lock 64, texture callback
    // 128), colours - 1, distance, spin, camera x and y, width, height.
    bool ok =
        Save(folder + "/emblem.x", {0x97, 255, 13, 130, 128, 136, 56, 40}, emblem) &&
        Save(folder + "/emblem-far.x", {0x1F, 15, 60, 150, 128, 136, 24, 16}, emblem) &&
        Save(folder + "/quad.x", {0x17, 255, 8, 128, 128, 128, 56, 40},
             WriteMesh(Quad(0, 0, 0, 1))) &&
        Save(folder + "/cube.x", {0x63, 7, 6, 140, 100, 150, 20, 30}, WriteMesh(Cube(2))) &&
        Save(folder + "/plain.x", {0x08, 0, 4, 128, 128, 128, 8, 8}, WriteMesh(plain)) &&
        Save(folder + "/references.x", {0x97, 255, 8, 128, 128, 128, 16, 16}, ManyReferences(600));
    return ok ? 0 : 1;
}
