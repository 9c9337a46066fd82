// The engine's inner types: frames' placement, the geometry a mesh builder
// holds, the faces a mesh draws, and PrivateAccess, through which the rest of
// the engine reaches the public objects' private state.
#pragma once
#include "rmengine/rm.h"
#include "texture.h"
#include "vecmath.h"

#include <algorithm>
#include <new>
#include <string>

namespace rmcore {

// Where a frame is in its parent's coordinates, p_parent = orientation(p) +
// position, and its constant spin.
struct Placement {
    Vec3d position;
    Quaternion orientation;
    Vec3d axis{0.0, 0.0, 1.0}; // in the parent's coordinates
    double theta = 0.0;        // radians per time step
};

// A frame's coordinates to its parent's, and to the root's.
Transform LocalOf(const IDirect3DRMFrame* frame);
Transform WorldOf(const IDirect3DRMFrame* frame);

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

struct MaterialValues {
    float power = 0.0f;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
};

struct LightValues {
    D3DRMLIGHTTYPE type;
    float colour[3];
};

// The public classes name this one friend; what the engine's own code reads
// of them, or makes, goes through it.
class PrivateAccess {
  public:
    static const Placement& PlacementOf(const IDirect3DRMFrame* frame) { return *frame->placement; }
    static const std::vector<IDirect3DRMFrame*>& ChildrenOf(const IDirect3DRMFrame* frame) {
        return frame->children;
    }
    static const std::vector<IDirect3DRMVisual*>& VisualsOf(const IDirect3DRMFrame* frame) {
        return frame->visuals;
    }
    static const std::vector<IDirect3DRMLight*>& LightsOf(const IDirect3DRMFrame* frame) {
        return frame->lights;
    }
    static const MeshData& MeshOf(const IDirect3DRMMesh* mesh) { return *mesh->data; }
    static const TextureData& TextureOf(const IDirect3DRMTexture* texture) {
        return *texture->data;
    }
    // No material: no emission and no highlight.
    static MaterialValues MaterialOf(const IDirect3DRMMaterial* material) {
        MaterialValues values;
        if (material) {
            values.power = material->power;
            std::copy(material->specular, material->specular + 3, values.specular);
            std::copy(material->emissive, material->emissive + 3, values.emissive);
        }
        return values;
    }
    static LightValues LightOf(const IDirect3DRMLight* light) {
        return {light->type, {light->colour[0], light->colour[1], light->colour[2]}};
    }
    // For materials that a `.x` file defines.
    static IDirect3DRMMaterial* NewMaterial(float power) {
        return new (std::nothrow) IDirect3DRMMaterial(power);
    }
};

} // namespace rmcore
