// The engine's inner types: vectors, the geometry a mesh builder holds, the
// faces a mesh draws, and the renderer that reads the public objects'
// private state.
#pragma once
#include "rmengine/rm.h"

#include <cmath>
#include <string>

namespace rmcore {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a) {
    float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec3{};
}

// A rotation and a translation: p' = rows · p + t.
struct Transform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};

Transform Compose(const Transform& outer, const Transform& inner);
Transform Invert(const Transform& rigid);
Vec3 ApplyPoint(const Transform& transform, Vec3 p);
Vec3 ApplyDirection(const Transform& transform, Vec3 d);
void QuaternionToMatrix(const double q[4], double m[3][3]);

// The colour, material and texture shared by a group of a builder's faces.
struct FaceStyle {
    float colour[3] = {1.0f, 1.0f, 1.0f};
    IDirect3DRMMaterial* material = nullptr; // held
    IDirect3DRMTexture* texture = nullptr;   // held
};

// What a mesh builder holds: polygons over shared vertices.
struct Geometry {
    std::vector<Vec3> positions;
    std::vector<float> uvs;              // two per vertex; empty when the file gave none
    std::vector<Vec3> normals;           // the file's normals, indexed by cornerNormals
    std::vector<uint32_t> corners;       // vertex indices of all faces, face after face
    std::vector<uint32_t> cornerNormals; // normal index per corner, or empty
    std::vector<uint32_t> faceStarts;    // first corner of each face, plus the end
    std::vector<uint32_t> faceStyles;    // style index per face
    std::vector<FaceStyle> styles;
    D3DRMRENDERQUALITY quality = D3DRMRENDER_FLAT;

    Geometry() = default;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    ~Geometry();
    void ReleaseStyles();
};

// What a mesh draws: flat convex faces with one normal each. A face that is
// not flat or convex, or whose texture coordinates do not follow its plane,
// is drawn as triangles.
struct MeshData {
    static constexpr uint32_t kMaxFaceCorners = 8;
    struct Face {
        uint32_t first, count; // its vertex indices in `corners`
        Vec3 normal;           // for lighting, in the mesh's coordinates
        uint32_t style;
    };
    std::vector<Vec3> positions;
    std::vector<float> uvs; // two per vertex, always present
    std::vector<uint32_t> corners;
    std::vector<Face> faces;
    std::vector<FaceStyle> styles;
    D3DRMRENDERQUALITY quality = D3DRMRENDER_FLAT;

    MeshData() = default;
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;
    ~MeshData();
};

// Reads the bytes of a binary `.x` file into `out`, replacing its geometry.
// `name`, when not null, picks the mesh of that name. Texture names the file
// gives are handed to `callback` when there is one, never opened as files.
RMRESULT ReadXFile(const uint8_t* data, size_t size, const char* name, Geometry* out,
                   D3DRMLOADTEXTURECALLBACK callback, void* argument);

// The bytes of a program resource; false when there is none. Defined by the
// platform adapter: native programs carry no resources.
bool FindProgramResource(const D3DRMLOADRESOURCE& where, const uint8_t** data, size_t* size);

// Bit layout of one colour channel in a 16-bit pixel.
struct Channel {
    uint32_t shift = 0, bits = 0;
};
Channel ChannelOf(uint32_t mask);

struct MaterialValues {
    float power = 0.0f;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
};

class Renderer {
  public:
    static MaterialValues MaterialOf(const IDirect3DRMMaterial* material);
    static const std::vector<IDirect3DRMFrame*>& ChildrenOf(const IDirect3DRMFrame* frame);
    static const std::vector<IDirect3DRMVisual*>& VisualsOf(const IDirect3DRMFrame* frame);
    static const std::vector<IDirect3DRMLight*>& LightsOf(const IDirect3DRMFrame* frame);
    static const MeshData* DataOf(const IDirect3DRMMesh* mesh);
    static RMRESULT Draw(IDirect3DRMViewport* viewport, IDirect3DRMFrame* scene);
    static Transform WorldOf(const IDirect3DRMFrame* frame);
    static Transform LocalOf(const IDirect3DRMFrame* frame);
    static IDirect3DRMMaterial* NewMaterial(float power);
};

} // namespace rmcore
