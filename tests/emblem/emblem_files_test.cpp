// The files the emblem generator writes: the same bytes every run, and a mesh
// file that both our engine and an independent reader (Assimp) take as the
// mesh the generator built.
#include "emblem_mesh.h"
#include "rmengine/rm.h"
#include "xfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// Reads the whole file as bytes; if the path cannot be opened the stream yields nothing and the
// result is empty, which the tests' comparisons and emptiness check then catch.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns everything the command prints on its standard output. If the pipe cannot be opened the
// result is empty, and the exit status from pclose is dropped, so callers judge only the text.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

const std::string kAssets = KELTO_ASSET_DIR;

TEST(EmblemFilesTest, GeneratorWritesTheSameBytesEveryRun) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a string literal.
    char folder[] = "/tmp/emblem_gen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // A nonzero exit status stops the test before any file is compared.
    ASSERT_EQ(std::system((std::string(GEN_EMBLEM) + " " + folder).c_str()), 0);
    for (const char* name : {"emblem.x", "emblem.bmp", "emblem.ico"}) {
        std::vector<uint8_t> fresh = ReadAll(std::string(folder) + "/" + name);
        EXPECT_FALSE(fresh.empty()) << name;
        EXPECT_EQ(fresh, ReadAll(kAssets + "/" + name)) << name;
        // Each file is removed first because std::remove on the folder, like rmdir, only removes
        // an empty directory.
        std::remove((std::string(folder) + "/" + name).c_str());
    }
    std::remove(folder);
}

TEST(EmblemFilesTest, MeshFileIsBinaryDirectXWithThirtyTwoBitFloats) {
    std::vector<uint8_t> file = ReadAll(kAssets + "/emblem.x");
    ASSERT_GE(file.size(), 16u);
    // The DirectX .x header: format version 0303, "bin" for the binary encoding and 0032 for
    // 32-bit floats.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "xof 0303bin 0032");
    // The mesh is built and encoded afresh with the texture name the asset carries; the result
    // must match the asset byte for byte.
    EXPECT_EQ(file, EncodeMeshXFile(BuildEmblemMesh(), "kelto256.bmp"));
}

TEST(EmblemFilesTest, AssimpReadsTheMeshAsBuilt) {
    const EmblemMesh mesh = BuildEmblemMesh();
    // 2>&1 folds Assimp's error text into the output, so a failed match prints it.
    std::string info = RunCommand("assimp info '" + kAssets + "/emblem.x' -r 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Faces:\s+(\d+))"))) << info;
    EXPECT_EQ(std::stoul(m[1]), mesh.faces.size());
    // Assimp's reader keeps one vertex per face corner.
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Vertices:\s+(\d+))"))) << info;
    // A mesh of 100 faces is thus reported as 300 vertices, whatever the built mesh's shared
    // vertex count.
    EXPECT_EQ(std::stoul(m[1]), 3 * mesh.faces.size());
    EXPECT_NE(info.find("Primitive Types:    triangles"), std::string::npos) << info;
    EXPECT_NE(info.find("'kelto256.bmp'"), std::string::npos) << info;
    ASSERT_TRUE(std::regex_search(
        info, m, std::regex(R"(Minimum point\s+\(([-\d.]+) ([-\d.]+) ([-\d.]+)\))")))
        << info;
    // Starting far above any coordinate lets the first vertex set each minimum.
    double lo[3] = {1e9, 1e9, 1e9};
    for (const Vec& v : mesh.vertices) {
        lo[0] = std::min(lo[0], v.x);
        lo[1] = std::min(lo[1], v.y);
        lo[2] = std::min(lo[2], v.z);
    }
    // Groups 1 to 3 hold x, y and z; the tolerance absorbs the report's printed decimals and the
    // file's 32-bit floats.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(std::stod(m[size_t(axis + 1)]), lo[axis], 1e-5) << "axis " << axis;
}

TEST(EmblemFilesTest, EngineLoadsTheMeshFromMemory) {
    const EmblemMesh mesh = BuildEmblemMesh();
    std::vector<uint8_t> file = ReadAll(kAssets + "/emblem.x");
    IDirect3DRM* rm = nullptr;
    // A negative result means failure, as with HRESULTs.
    ASSERT_GE(Direct3DRMCreate(&rm), 0);
    IDirect3DRMMeshBuilder* builder = nullptr;
    ASSERT_GE(rm->CreateMeshBuilder(&builder), 0);
    D3DRMLOADMEMORY memory{file.data(), uint32_t(file.size())};
    EXPECT_GE(builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr), 0);
    // Unlike Assimp, the engine must report the built mesh's own counts, not three vertices per
    // face.
    EXPECT_EQ(builder->GetVertexCount(), mesh.vertices.size());
    EXPECT_EQ(builder->GetFaceCount(), mesh.faces.size());
    builder->Release();
    rm->Release();
}

TEST(EmblemFilesTest, EngineRefusesACutShortMeshFile) {
    std::vector<uint8_t> file = ReadAll(kAssets + "/emblem.x");
    IDirect3DRM* rm = nullptr;
    ASSERT_GE(Direct3DRMCreate(&rm), 0);
    // Header only, a third of the file, and all but the last three bytes: even a nearly whole file
    // must be refused.
    for (size_t keep : {size_t(16), file.size() / 3, file.size() - 3}) {
        IDirect3DRMMeshBuilder* builder = nullptr;
        ASSERT_GE(rm->CreateMeshBuilder(&builder), 0);
        D3DRMLOADMEMORY memory{file.data(), uint32_t(keep)};
        // A fresh builder for each length keeps one failed load from affecting the next.
        EXPECT_LT(builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr), 0)
            << keep << " bytes";
        builder->Release();
    }
    rm->Release();
}

} // namespace
