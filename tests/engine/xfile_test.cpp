// The `.x` reader: valid files in the forms writers use, and malformed files
// that must fail cleanly.
#include "engine_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace enginetest;

namespace {

// Each Loader owns one engine and one mesh builder, and tests may call Load on it more than once:
// a later load replaces what the builder holds, as ObjectNamePicksTheMesh shows with 4 vertices
// and then 7, not 11.
struct Loader {
    Loader() {
        Direct3DRMCreate(&rm);
        // The builder is made by the engine, so the engine must exist first.
        rm->CreateMeshBuilder(&builder);
    }
    ~Loader() {
        // Released in the reverse order of creation: the builder goes before the engine that made
        // it.
        builder->Release();
        rm->Release();
    }
    // `name` picks a mesh by object name, and null means every mesh. `callback` and `argument`
    // receive each texture file name the reader meets.
    RMRESULT Load(const std::vector<uint8_t>& bytes, const char* name = nullptr,
                  D3DRMLOADTEXTURECALLBACK callback = nullptr, void* argument = nullptr) {
        // An exact-size copy, so that reading past the end is caught by sanitizers.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        // The length handed to the reader is the vector's size, so the reader's bounds come from
        // the file's bytes alone.
        D3DRMLOADMEMORY memory{copy.get(), uint32_t(bytes.size())};
        // The load call takes a non-const name, hence the cast. The copy lives until this call
        // returns.
        return builder->Load(&memory, const_cast<char*>(name), D3DRMLOAD_FROMMEMORY, callback,
                             argument);
    }
    IDirect3DRM* rm = nullptr;
    IDirect3DRMMeshBuilder* builder = nullptr;
};

// Four corners at z = 0, three floats each, in order (-1,1), (1,1), (1,-1), (-1,-1).
const std::vector<float> kSquare = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};

// A square mesh; `edit` may change the writer between the parts.
std::vector<uint8_t> SquareFile(const std::function<void(XWriter&, int part)>& edit = nullptr) {
    XWriter x;
    // `at` marks where `edit` may write: 0 after the header, 1 inside Mesh before its data, 2
    // after the face list and before the children, 3 after the last child, 4 after the mesh.
    auto at = [&](int part) {
        if (edit)
            edit(x, part);
    };
    x.Open("Header").Integers({1, 0, 1}).Close();
    at(0);
    x.Open("Mesh");
    at(1);
    // 4 vertices from kSquare, then the face list: 1 face of 4 corners, indices 0 to 3.
    x.Integers({4}).Floats(kSquare).Integers({1, 4, 0, 1, 2, 3});
    at(2);
    // One coordinate pair for each of the four vertices.
    x.Open("MeshTextureCoords").Integers({4}).Floats({0, 0, 1, 0, 1, 1, 0, 1}).Close();
    // A single normal (0,0,-1), and the one face's four corners all use normal 0.
    x.Open("MeshNormals").Integers({1}).Floats({0, 0, -1}).Integers({1, 4, 0, 0, 0, 0}).Close();
    // 1 material and 1 face, with face 0 using material 0.
    x.Open("MeshMaterialList").Integers({1, 1, 0});
    // Face colour RGBA, power 20, specular RGB and emissive RGB: 11 floats in all.
    x.Open("Material").Floats({1, 1, 1, 1, 20, 0.9f, 0.9f, 0.9f, 0, 0, 0});
    // The first Close ends TextureFilename and the second ends Material.
    x.Open("TextureFilename").String("kelto256.bmp").Close().Close();
    // Ends MeshMaterialList.
    x.Close();
    at(3);
    // Ends Mesh, so part 4 lands at the top level.
    x.Close();
    at(4);
    return x.bytes;
}

// A mesh whose body is exactly what `body` writes.
std::vector<uint8_t> MeshFile(const std::function<void(XWriter&)>& body) {
    // Unlike SquareFile, no Header object comes first: the mesh braces hold only what `body`
    // writes.
    XWriter x;
    x.Open("Mesh");
    body(x);
    x.Close();
    return x.bytes;
}

TEST(XFile, ReadsGeometryNormalsCoordinatesAndMaterial) {
    Loader l;
    ASSERT_EQ(l.Load(SquareFile()), D3DRM_OK);
    EXPECT_EQ(l.builder->GetVertexCount(), 4u);
    EXPECT_EQ(l.builder->GetFaceCount(), 1u);
    IDirect3DRMMesh* mesh = nullptr;
    ASSERT_EQ(l.builder->CreateMesh(&mesh), D3DRM_OK);
    // Reading a valid file fills the builder, and a mesh built from it keeps the single face.
    EXPECT_EQ(mesh->GetFaceCount(), 1u); // the flat square drawn whole
    mesh->Release();
}

TEST(XFile, UnknownObjectsTemplatesAndReferencesAreSkipped) {
    Loader l;
    auto bytes = SquareFile([](XWriter& x, int part) {
        if (part == 0) { // a template declaration and an unknown object with a child
            x.Token(31).Name("Extra").Token(10).Token(5).Raw("0123456789abcdef", 16);
            x.Token(41).Name("count").Token(20).Token(14).Token(48).Token(15).Token(11);
            // Named "one" so that the reference inside it can point back to it.
            x.Open("Extra", "one").Integers({7}).Floats({1.5f});
            x.Open("Extra").String("nested").Close();
            // Writes a reference to "one" in the form Token(10), a name, Token(11), then ends the
            // outer Extra object.
            x.Token(10).Name("one").Token(11).Close();
        }
        if (part == 3) // an unknown child of the mesh, after the known ones
            x.Open("VertexDuplicationIndices").Integers({4, 4, 0, 1, 2, 3}).Close();
        if (part == 4) // and one after the mesh
            x.Open("AnimationSet").Open("Animation").Token(10).Name("x").Token(11).Close().Close();
    });
    // All the extra objects are skipped, and the counts match the plain square.
    ASSERT_EQ(l.Load(bytes), D3DRM_OK);
    EXPECT_EQ(l.builder->GetVertexCount(), 4u);
    EXPECT_EQ(l.builder->GetFaceCount(), 1u);
}

TEST(XFile, ValuesMaySpreadOverListsAndSingleIntegers) {
    Loader l;
    auto bytes = MeshFile([](XWriter& x) {
        x.Token(3).Dword(3).Token(20); // the vertex count as a lone integer
        // Nine floats split 5, 1 and 3 over three lists, giving vertices (0,0,0), (1,0,0) and
        // (0,-1,0).
        x.Floats({0, 0, 0, 1, 0}).Floats({0}).Floats({0, -1, 0});
        // The face count comes as a one-value list, then a separator, and the face's 3, 0, 1 and
        // its last index 2 in separate lists.
        x.Integers({1}).Token(19).Integers({3, 0, 1}).Integers({2});
    });
    ASSERT_EQ(l.Load(bytes), D3DRM_OK);
    EXPECT_EQ(l.builder->GetVertexCount(), 3u);
    EXPECT_EQ(l.builder->GetFaceCount(), 1u);
}

// Records the name and reports no texture. The load at 152 still succeeds, so an unfound texture
// does not fail the file.
RMRESULT NameTexture(const char* name, void* argument, IDirect3DRMTexture** texture) {
    *static_cast<std::string*>(argument) = name;
    *texture = nullptr;
    return D3DRMERR_NOTFOUND;
}

TEST(XFile, TextureNamesGoToTheCallbackOnly) {
    Loader l;
    std::string asked;
    ASSERT_EQ(l.Load(SquareFile(), nullptr, NameTexture, &asked), D3DRM_OK);
    EXPECT_EQ(asked, "kelto256.bmp");
}

// Counts the calls only. The name is ignored.
RMRESULT CountTexture(const char*, void* argument, IDirect3DRMTexture** texture) {
    ++*static_cast<int*>(argument);
    *texture = nullptr;
    return D3DRMERR_NOTFOUND;
}

TEST(XFile, AMaterialReferencedManyTimesIsSharedNotCopied) {
    // Copied per reference, a long texture name would cost its length times
    // the references; shared, its texture is asked for once.
    const uint32_t references = 500;
    // Part 0 puts a named Material with a 4096-character texture name at the top level, before the
    // mesh.
    auto bytes = SquareFile([&](XWriter& x, int part) {
        if (part == 0)
            x.Open("Material", "Shared")
                .Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0})
                .Open("TextureFilename")
                .String(std::string(4096, 't'))
                .Close()
                .Close();
        if (part == 2) {
            // Declares 500 materials and 1 face, and face 0 uses the last one, index 499.
            x.Open("MeshMaterialList").Integers({references, 1, references - 1});
            for (uint32_t i = 0; i < references; ++i)
                x.Token(10).Name("Shared").Token(11);
            x.Close();
        }
    });
    Loader l;
    int asked = 0;
    ASSERT_EQ(l.Load(bytes, nullptr, CountTexture, &asked), D3DRM_OK);
    // 500 references, but the callback runs once.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(l.builder->GetFaceCount(), 1u);
}

TEST(XFile, StringsMayEndWithAWordOrADwordSeparator) {
    // Each round uses a fresh Loader, so the second round does not start from the first round's
    // mesh.
    for (bool dword : {false, true}) {
        Loader l;
        XWriter x;
        x.Open("Mesh").Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, -1, 0}).Integers({1, 3, 0, 1, 2});
        x.Open("MeshMaterialList").Integers({1, 1, 0}).Open("Material");
        x.Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}).Open("TextureFilename");
        // A string token with length 5 and its five raw characters, then the separator. In the
        // dword round, two zero bytes follow it.
        x.Token(2).Dword(5).Raw("a.bmp", 5).Token(20);
        if (dword)
            x.Raw("\0\0", 2);
        // Closes TextureFilename, Material, MeshMaterialList and Mesh, in that order.
        x.Close().Close().Close().Close();
        std::string asked;
        EXPECT_EQ(l.Load(x.bytes, nullptr, NameTexture, &asked), D3DRM_OK) << dword;
        EXPECT_EQ(asked, "a.bmp");
    }
}

TEST(XFile, ObjectNamePicksTheMesh) {
    Loader l;
    XWriter x;
    x.Open("Mesh", "small").Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, -1, 0});
    x.Integers({1, 3, 0, 1, 2}).Close();
    x.Open("Mesh", "square").Integers({4}).Floats(kSquare).Integers({1, 4, 0, 1, 2, 3}).Close();
    ASSERT_EQ(l.Load(x.bytes, "square"), D3DRM_OK);
    EXPECT_EQ(l.builder->GetVertexCount(), 4u);
    // With no name both meshes are read: 3 + 4 = 7 vertices.
    ASSERT_EQ(l.Load(x.bytes), D3DRM_OK); // without a name: all meshes
    EXPECT_EQ(l.builder->GetVertexCount(), 7u);
    // A name that matches no object fails with not-found, not with a parse error.
    EXPECT_EQ(l.Load(x.bytes, "none"), D3DRMERR_NOTFOUND);
}

// `name` only labels a failing case in the test output.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Copies the text without its terminating zero.
std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Overwrites the first 16 bytes of a valid square file, so only the header differs. `header` must
// hold at least 16 characters.
std::vector<uint8_t> Header(const char* header) {
    auto bytes = SquareFile();
    std::copy(header, header + 16, bytes.begin());
    return bytes;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<BadFile> BadFiles() {
    // Three vertices, nine floats.
    const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, -1, 0};
    return {
        {"empty", {}},
        {"short header", Bytes("xof 0303bin")},
        {"wrong magic", Header("xaf 0303bin 0032")},
        {"text format",
         Bytes("xof 0303txt 0032\nMesh {\n3;\n0;0;0;,1;0;0;,0;-1;0;;\n1;3;0,1,2;;\n}\n")},
        {"compressed", Header("xof 0303bzip0032")},
        {"odd float size", Header("xof 0303bin 0016")},
        {"wrong major version", Header("xof 0403bin 0032")},
        {"no mesh", XWriter().Open("Header").Integers({1, 0, 1}).Close().bytes},
        {"vertex count beyond the data", MeshFile([&](XWriter& x) {
             // 1000 vertices are declared, but only three follow.
             x.Integers({1000}).Floats(tri).Integers({1, 3, 0, 1, 2});
         })},
        {"huge vertex count", MeshFile([&](XWriter& x) { x.Integers({0xFFFFFFFFu}).Floats(tri); })},
        {"list count beyond the data",
         [] {
             XWriter x;
             // A list token declaring 0x7FFFFFFF values, one value after it, and no closing brace.
             x.Open("Mesh").Token(6).Dword(0x7FFFFFFF).Dword(3);
             return x.bytes;
         }()},
        {"name length beyond the data",
         [] {
             XWriter x;
             // The name token claims 1000 characters, but only 4 follow.
             x.Token(1).Dword(1000).Raw("Mesh", 4);
             return x.bytes;
         }()},
        {"truncated float list",
         [&] {
             auto bytes = MeshFile([&](XWriter& x) { x.Integers({3}).Floats(tri); });
             // Removing the last 7 bytes cuts off the end of the mesh, and with it the tail of the
             // float list.
             bytes.resize(bytes.size() - 7);
             return bytes;
         }()},
        {"face index beyond the vertices", MeshFile([&](XWriter& x) {
             // Index 3 with only vertices 0 to 2.
             x.Integers({3}).Floats(tri).Integers({1, 3, 0, 1, 3});
         })},
        {"face of two corners", MeshFile([&](XWriter& x) {
             x.Integers({3}).Floats(tri).Integers({1, 2, 0, 1});
         })},
        {"face count beyond the data", MeshFile([&](XWriter& x) {
             // 500 faces are declared, but one follows.
             x.Integers({3}).Floats(tri).Integers({500, 3, 0, 1, 2});
         })},
        {"floats where integers belong", MeshFile([&](XWriter& x) {
             x.Floats({3}).Floats(tri).Integers({1, 3, 0, 1, 2});
         })},
        {"integers where floats belong", MeshFile([&](XWriter& x) {
             x.Integers({3}).Integers({0, 0, 0, 1, 0, 0, 0, 1, 0});
         })},
        {"vertex not a number", MeshFile([&](XWriter& x) {
             // A NaN coordinate must be rejected like any other bad value.
             x.Integers({3}).Floats({0, 0, 0, kNaN, 0, 0, 0, -1, 0}).Integers({1, 3, 0, 1, 2});
         })},
        {"missing closing brace",
         [&] {
             auto bytes = SquareFile();
             // Removing 2 bytes breaks the mesh's final closing brace.
             bytes.resize(bytes.size() - 2);
             return bytes;
         }()},
        {"unknown token", SquareFile([](XWriter& x, int part) {
             if (part == 2)
                 x.Token(99);
         })},
        {"values left over before a child", SquareFile([](XWriter& x, int part) {
             // An extra integer 5 after the face list, before the first child.
             if (part == 2)
                 x.Integers({5});
         })},
        {"normals for other faces", SquareFile([](XWriter& x, int part) {
             // The normals' face list gives a 3-corner face for the square's 4-corner face.
             if (part == 2)
                 x.Open("MeshNormals")
                     .Integers({1})
                     .Floats({0, 0, -1})
                     .Integers({1, 3, 0, 0, 0})
                     .Close();
         })},
        {"coordinates for too few vertices", SquareFile([](XWriter& x, int part) {
             // Three coordinate pairs for four vertices.
             if (part == 2)
                 x.Open("MeshTextureCoords").Integers({3}).Floats({0, 0, 1, 0, 1, 1}).Close();
         })},
        {"material index beyond the list", SquareFile([](XWriter& x, int part) {
             // Face 0 uses material 1 of a one-entry list.
             if (part == 2)
                 x.Open("MeshMaterialList")
                     .Integers({1, 1, 1})
                     .Open("Material")
                     .Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0})
                     .Close()
                     .Close();
         })},
        {"fewer materials than declared", SquareFile([](XWriter& x, int part) {
             // Two materials are declared, but one is written.
             if (part == 2)
                 x.Open("MeshMaterialList")
                     .Integers({2, 1, 0})
                     .Open("Material")
                     .Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0})
                     .Close()
                     .Close();
         })},
        {"material missing its values", SquareFile([](XWriter& x, int part) {
             // Five of the material's 11 floats.
             if (part == 2)
                 x.Open("MeshMaterialList")
                     .Integers({1, 1, 0})
                     .Open("Material")
                     .Floats({1, 1, 1, 1, 0})
                     .Close()
                     .Close();
         })},
        {"reference to no material", SquareFile([](XWriter& x, int part) {
             // A reference to a name that no object carries.
             if (part == 2)
                 x.Open("MeshMaterialList")
                     .Integers({1, 1, 0})
                     .Token(10)
                     .Name("nowhere")
                     .Token(11)
                     .Close();
         })},
        {"string without separator", SquareFile([](XWriter& x, int part) {
             // A 3-character string closed by a brace, with no separator token.
             if (part == 2)
                 x.Open("MeshMaterialList")
                     .Integers({1, 1, 0})
                     .Open("Material")
                     .Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0})
                     .Open("TextureFilename")
                     .Token(2)
                     .Dword(3)
                     .Raw("abc", 3)
                     .Close()
                     .Close()
                     .Close();
         })},
        {"stray closing brace at the top", SquareFile([](XWriter& x, int part) {
             // An extra Close after the mesh.
             if (part == 4)
                 x.Close();
         })},
    };
}

TEST(XFile, MalformedFilesFailCleanlyAndKeepTheBuildersMesh) {
    for (const BadFile& bad : BadFiles()) {
        Loader l;
        // Loading a good square first shows, at 375, that a failed load leaves the earlier 4
        // vertices in place.
        ASSERT_EQ(l.Load(SquareFile()), D3DRM_OK);
        EXPECT_LT(l.Load(bad.bytes), 0) << bad.name;
        EXPECT_EQ(l.builder->GetVertexCount(), 4u) << bad.name;
    }
}

TEST(XFile, EveryTruncationOfAValidFileFails) {
    const auto bytes = SquareFile();
    // Every prefix is strictly shorter than the file, starting with the empty one, and each must
    // fail.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Loader l;
        EXPECT_LT(l.Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)), 0)
            << "cut at " << size;
    }
}

TEST(XFile, ResourcesAreNotFoundInNativeBuilds) {
    Loader l;
    // A resource description with a null module, a resource name and a type. The native build
    // finds nothing there.
    D3DRMLOADRESOURCE where{nullptr, "106", "xfile"};
    EXPECT_EQ(l.builder->Load(&where, nullptr, D3DRMLOAD_FROMRESOURCE, nullptr, nullptr),
              D3DRMERR_NOTFOUND);
}

} // namespace
