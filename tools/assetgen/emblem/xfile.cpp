/*
 * Encodes an EmblemMesh as a binary .x stream by appending 16-bit tokens, 32-bit counts and 32-bit
 * values to one byte vector held by a Writer. EncodeMeshXFile writes the 16-byte magic, then nests
 * Begin/End pairs: a Header, then a Mesh that holds its vertex and face lists, the material list,
 * the normals and the texture coordinates before its own closing brace. Each Begin must be matched
 * by an End in the right order, because the brace tokens are the only nesting the stream carries.
 */
#include "xfile.h"

#include "bytes.h"

#include <cstring>
#include <string>

namespace {

enum Token : uint16_t {
    kName = 1,
    kString = 2,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kSemicolon = 20,
};

class Writer {
  public:
    std::vector<uint8_t> bytes;

    void Begin(const char* templateName) {
        Put(kName);
        PutU32(bytes, uint32_t(std::strlen(templateName)));
        bytes.insert(bytes.end(), templateName, templateName + std::strlen(templateName));
        Put(kOpenBrace);
    }
    void End() { Put(kCloseBrace); }
    void Integers(const std::vector<uint32_t>& values) {
        Put(kIntegerList);
        PutU32(bytes, uint32_t(values.size()));
        for (uint32_t v : values)
            PutU32(bytes, v);
    }
    // Each double is narrowed to a 32-bit float and its bit pattern is written as a word, matching
    // the 32-bit float width the magic declares.
    void Floats(const std::vector<double>& values) {
        Put(kFloatList);
        PutU32(bytes, uint32_t(values.size()));
        for (double v : values) {
            float f = float(v);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutU32(bytes, bits);
        }
    }
    // A string member ends with its separator token. The published layout
    // leaves its width open; a word is what independent readers accept.
    void String(const char* text) {
        Put(kString);
        PutU32(bytes, uint32_t(std::strlen(text)));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        PutU16(bytes, kSemicolon);
    }

  private:
    void Put(Token token) { PutU16(bytes, token); }
};

// Builds the face count followed by, for each triangle, a corner count of 3 and its three indices;
// two faces give {2, 3, a, b, c, 3, d, e, f}.
std::vector<uint32_t> FaceList(const std::vector<std::array<uint32_t, 3>>& faces) {
    std::vector<uint32_t> list{uint32_t(faces.size())};
    for (const auto& f : faces)
        list.insert(list.end(), {3u, f[0], f[1], f[2]});
    return list;
}

} // namespace

std::vector<uint8_t> EncodeMeshXFile(const EmblemMesh& mesh, const char* textureFile) {
    Writer w;
    const char* magic = "xof 0303bin 0032";
    w.bytes.assign(magic, magic + 16);

    w.Begin("Header");
    w.Integers({1, 0, 0});
    w.End();

    w.Begin("Mesh");
    w.Integers({uint32_t(mesh.vertices.size())});
    std::vector<double> coords;
    for (const Vec& v : mesh.vertices)
        coords.insert(coords.end(), {v.x, v.y, v.z});
    w.Floats(coords);
    w.Integers(FaceList(mesh.faces));

    w.Begin("MeshMaterialList");
    // One material and a single face index, which names material 0.
    w.Integers({1, 1, 0});
    w.Begin("Material");
    // In Material's member order: face colour RGBA white, specular power 20, specular colour 0.898
    // grey, emissive colour black.
    w.Floats({1.0, 1.0, 1.0, 1.0, 20.0, 0.898039, 0.898039, 0.898039, 0.0, 0.0, 0.0});
    w.Begin("TextureFilename");
    w.String(textureFile);
    w.End();
    w.End();
    w.End();

    w.Begin("MeshNormals");
    w.Integers({uint32_t(mesh.normals.size())});
    std::vector<double> normals;
    for (const Vec& n : mesh.normals)
        normals.insert(normals.end(), {n.x, n.y, n.z});
    w.Floats(normals);
    w.Integers(FaceList(mesh.faceNormals));
    w.End();

    w.Begin("MeshTextureCoords");
    w.Integers({uint32_t(mesh.texCoords.size())});
    std::vector<double> uv;
    for (const Vec2& t : mesh.texCoords)
        uv.insert(uv.end(), {t.x, t.y});
    w.Floats(uv);
    w.End();

    // Closes the Mesh, so the material list, normals and texture coordinates above are its
    // children.
    w.End();
    return w.bytes;
}
