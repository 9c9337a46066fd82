// Mesh builders and the meshes they make.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace rmcore {

static void ReleaseStyleList(std::vector<FaceStyle>& styles) {
    for (FaceStyle& style : styles) {
        if (style.material)
            style.material->Release();
        if (style.texture)
            style.texture->Release();
    }
    styles.clear();
}

void Geometry::ReleaseStyles() {
    ReleaseStyleList(styles);
}

Geometry::~Geometry() {
    ReleaseStyles();
}

MeshData::~MeshData() {
    ReleaseStyleList(styles);
}

} // namespace rmcore

using rmcore::Geometry;
using rmcore::MeshData;
using rmcore::Vec3;

IDirect3DRMMeshBuilder::IDirect3DRMMeshBuilder() : geometry(new Geometry) {}

IDirect3DRMMeshBuilder::~IDirect3DRMMeshBuilder() = default;

RMRESULT IDirect3DRMMeshBuilder::Load(void* source, void* objectId, D3DRMLOADOPTIONS options,
                                      D3DRMLOADTEXTURECALLBACK callback, void* argument) {
    if (!source)
        return D3DRMERR_BADVALUE;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (options == D3DRMLOAD_FROMMEMORY) {
        const auto* memory = static_cast<const D3DRMLOADMEMORY*>(source);
        data = static_cast<const uint8_t*>(memory->lpMemory);
        size = memory->dSize;
    } else if (options == D3DRMLOAD_FROMRESOURCE) {
        if (!rmcore::FindProgramResource(*static_cast<const D3DRMLOADRESOURCE*>(source), &data,
                                         &size))
            return D3DRMERR_NOTFOUND;
    } else {
        return D3DRMERR_BADVALUE;
    }
    return rmcore::ReadXFile(data, size, static_cast<const char*>(objectId), geometry.get(),
                             callback, argument);
}

RMRESULT IDirect3DRMMeshBuilder::SetQuality(D3DRMRENDERQUALITY quality) {
    geometry->quality = quality;
    return D3DRM_OK;
}

// Texture, material and colour apply to every face the builder has now.
RMRESULT IDirect3DRMMeshBuilder::SetTexture(IDirect3DRMTexture* texture) {
    for (rmcore::FaceStyle& style : geometry->styles) {
        if (texture)
            texture->AddRef();
        if (style.texture)
            style.texture->Release();
        style.texture = texture;
    }
    return D3DRM_OK;
}

RMRESULT IDirect3DRMMeshBuilder::SetMaterial(IDirect3DRMMaterial* material) {
    for (rmcore::FaceStyle& style : geometry->styles) {
        if (material)
            material->AddRef();
        if (style.material)
            style.material->Release();
        style.material = material;
    }
    return D3DRM_OK;
}

RMRESULT IDirect3DRMMeshBuilder::SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
    if (!(red >= 0.0f && red <= 1.0f && green >= 0.0f && green <= 1.0f && blue >= 0.0f &&
          blue <= 1.0f))
        return D3DRMERR_BADVALUE;
    for (rmcore::FaceStyle& style : geometry->styles) {
        style.colour[0] = red;
        style.colour[1] = green;
        style.colour[2] = blue;
    }
    return D3DRM_OK;
}

uint32_t IDirect3DRMMeshBuilder::GetVertexCount() const {
    return uint32_t(geometry->positions.size());
}

uint32_t IDirect3DRMMeshBuilder::GetFaceCount() const {
    return uint32_t(geometry->faceStarts.size() - 1);
}

// A texture repeats every unit, so whole units may be added to coordinates.
// Shifted up by 64 and bounded below 64 on either side, they stay positive
// (the rasterizer floors by truncation) and keep fine steps in a float.
static float BoundUv(float value) {
    return std::min(63.0f, std::max(-63.0f, value)) + 64.0f;
}

// Whether a face of more than three corners can be drawn whole: flat,
// convex, and with texture coordinates that follow its plane, as they do
// across each of its triangles. `newell` is the plane's normal.
static bool IsFlatConvexFace(const Geometry& g, const std::vector<float>& uvs, uint32_t first,
                             uint32_t end, Vec3 newell) {
    const uint32_t n = end - first;
    if (n > MeshData::kMaxFaceCorners)
        return false;
    auto corner = [&](uint32_t k) { return g.corners[first + k % n]; };
    auto at = [&](uint32_t k) { return g.positions[corner(k)]; };
    float size = 0.0f;
    for (uint32_t k = 1; k < n; ++k)
        size = std::max(size, rmcore::Length(at(k) - at(0)));
    const Vec3 normal = rmcore::Normalize(newell);
    if (!(size > 0.0f) || rmcore::Length(normal) == 0.0f)
        return false;
    // Flat, and every corner on the inner side of every edge.
    for (uint32_t k = 0; k < n; ++k) {
        if (std::fabs(rmcore::Dot(at(k) - at(0), normal)) > 1e-5f * size)
            return false;
        const Vec3 edge = at(k + 1) - at(k);
        for (uint32_t j = 0; j < n; ++j)
            if (rmcore::Dot(rmcore::Cross(edge, at(j) - at(k)), normal) < -1e-5f * size * size)
                return false;
    }
    // Texture coordinates: each corner's must be what the plane through the
    // corners 0, i, j of the widest triangle gives.
    uint32_t wi = 1, wj = 2;
    float widest = 0.0f;
    for (uint32_t i = 1; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j) {
            float area = rmcore::Length(rmcore::Cross(at(i) - at(0), at(j) - at(0)));
            if (area > widest) {
                widest = area;
                wi = i;
                wj = j;
            }
        }
    const Vec3 e1 = at(wi) - at(0), e2 = at(wj) - at(0);
    const double a = rmcore::Dot(e1, e1), b = rmcore::Dot(e1, e2), c = rmcore::Dot(e2, e2);
    const double det = a * c - b * b;
    if (!(det > 0.0))
        return false;
    for (uint32_t k = 1; k < n; ++k) {
        const Vec3 d = at(k) - at(0);
        const double p = rmcore::Dot(d, e1), q = rmcore::Dot(d, e2);
        const double alpha = (p * c - q * b) / det, beta = (q * a - p * b) / det;
        for (int t = 0; t < 2; ++t) {
            auto uv = [&](uint32_t m) { return double(uvs[2 * corner(m) + t]); };
            double expected = uv(0) + alpha * (uv(wi) - uv(0)) + beta * (uv(wj) - uv(0));
            if (std::fabs(uv(k) - expected) > 1e-4)
                return false;
        }
    }
    return true;
}

RMRESULT IDirect3DRMMeshBuilder::CreateMesh(IDirect3DRMMesh** out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    std::unique_ptr<MeshData> mesh(new (std::nothrow) MeshData);
    if (!mesh)
        return D3DRMERR_FAILED;
    const Geometry& g = *geometry;
    mesh->positions = g.positions;
    mesh->uvs.assign(g.positions.size() * 2, 64.0f);
    if (!g.uvs.empty())
        std::transform(g.uvs.begin(), g.uvs.end(), mesh->uvs.begin(), BoundUv);
    mesh->quality = g.quality;
    for (size_t f = 0; f + 1 < g.faceStarts.size(); ++f) {
        uint32_t first = g.faceStarts[f], end = g.faceStarts[f + 1];
        if (end - first < 3)
            continue;
        // Newell's normal: the plane of the whole polygon, robust for slivers.
        Vec3 plane;
        for (uint32_t c = first; c < end; ++c) {
            Vec3 a = g.positions[g.corners[c]];
            Vec3 b = g.positions[g.corners[c + 1 < end ? c + 1 : first]];
            plane.x += (a.y - b.y) * (a.z + b.z);
            plane.y += (a.z - b.z) * (a.x + b.x);
            plane.z += (a.x - b.x) * (a.y + b.y);
        }
        Vec3 normal = plane;
        // The normals the file gives shade the face when it has them; the
        // corners' normals of a flat face agree, so their mean is the face's.
        if (!g.cornerNormals.empty()) {
            Vec3 sum;
            for (uint32_t c = first; c < end; ++c)
                sum = sum + g.normals[g.cornerNormals[c]];
            if (rmcore::Length(sum) > 0.0f)
                normal = sum;
        }
        normal = rmcore::Normalize(normal);
        if (end - first == 3 || IsFlatConvexFace(g, mesh->uvs, first, end, plane)) {
            mesh->faces.push_back(
                {uint32_t(mesh->corners.size()), end - first, normal, g.faceStyles[f]});
            mesh->corners.insert(mesh->corners.end(), g.corners.begin() + first,
                                 g.corners.begin() + end);
            continue;
        }
        for (uint32_t c = first + 1; c + 1 < end; ++c) {
            mesh->faces.push_back({uint32_t(mesh->corners.size()), 3, normal, g.faceStyles[f]});
            mesh->corners.insert(mesh->corners.end(),
                                 {g.corners[first], g.corners[c], g.corners[c + 1]});
        }
    }
    mesh->styles = g.styles;
    for (rmcore::FaceStyle& style : mesh->styles) {
        if (style.material)
            style.material->AddRef();
        if (style.texture)
            style.texture->AddRef();
    }
    auto* result = new (std::nothrow) IDirect3DRMMesh(std::move(mesh));
    if (!result)
        return D3DRMERR_FAILED;
    *out = result;
    return D3DRM_OK;
}

IDirect3DRMMesh::IDirect3DRMMesh(std::unique_ptr<MeshData> data) : data(std::move(data)) {}

IDirect3DRMMesh::~IDirect3DRMMesh() = default;

uint32_t IDirect3DRMMesh::GetFaceCount() const {
    return uint32_t(data->faces.size());
}
