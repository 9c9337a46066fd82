/*
 * Builds test meshes as plain vertex and face lists, as quads, cubes, merges and turned copies,
 * and serialises them into binary `.x` bytes through XWriter. Stage::AddMesh loads those bytes
 * into the engine as a mesh under the scene. Stage creates an engine, device, scene, camera and
 * viewport over one render target and releases them in reverse order. Draw runs the Clear, Render,
 * Update sequence the tests use for each frame.
 */
#include "engine_support.h"

#include <cmath>

namespace enginetest {

// Emits the Header, then a Mesh with the vertex count, the flat positions and the faces as [count,
// (n, i1..in)...]; a Quad gives {1, 4, 0, 1, 2, 3}. The material, normals and texture coordinates
// follow as child blocks, and the Mesh is closed last.
std::vector<uint8_t> WriteMesh(const MeshSpec& spec) {
    XWriter x;
    x.Open("Header").Integers({1, 0, 1}).Close();
    x.Open("Mesh", "TestMesh");
    uint32_t vertices = uint32_t(spec.positions.size() / 3);
    x.Integers({vertices}).Floats(spec.positions);
    std::vector<uint32_t> faces = {uint32_t(spec.faces.size())};
    for (const auto& face : spec.faces) {
        faces.push_back(uint32_t(face.size()));
        faces.insert(faces.end(), face.begin(), face.end());
    }
    x.Integers(faces);
    if (spec.withMaterial) {
        x.Open("MeshMaterialList").Integers({1, 1, 0});
        x.Open("Material").Floats({1, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0});
        x.Open("TextureFilename").String("never-opened.bmp").Close();
        // Closes the Material and then the MeshMaterialList; TextureFilename was closed on its own
        // line.
        x.Close().Close();
    }
    if (spec.withNormals) {
        std::vector<float> normals;
        std::vector<uint32_t> normalFaces = {uint32_t(spec.faces.size())};
        for (size_t f = 0; f < spec.faces.size(); ++f) {
            const auto& face = spec.faces[f];
            auto at = [&](uint32_t i, int c) { return spec.positions[3 * face[i] + c]; };
            // Each face's normal is the cross product of its first two edges from corner 0, so
            // only the first three corners count. For a Quad, the edges (s, 0, 0) and (s, -s, 0)
            // give (0, 0, -s²), which normalises to (0, 0, -1) and faces -z.
            float ax = at(1, 0) - at(0, 0), ay = at(1, 1) - at(0, 1), az = at(1, 2) - at(0, 2);
            float bx = at(2, 0) - at(0, 0), by = at(2, 1) - at(0, 1), bz = at(2, 2) - at(0, 2);
            float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            normals.insert(normals.end(), {nx / length, ny / length, nz / length});
            normalFaces.push_back(uint32_t(face.size()));
            // Every corner of face f indexes normal f, so all corners of a face share its single
            // normal.
            for (size_t i = 0; i < face.size(); ++i)
                normalFaces.push_back(uint32_t(f));
        }
        x.Open("MeshNormals").Integers({uint32_t(spec.faces.size())}).Floats(normals);
        x.Integers(normalFaces).Close();
    }
    if (!spec.uvs.empty())
        x.Open("MeshTextureCoords").Integers({vertices}).Floats(spec.uvs).Close();
    x.Close();
    return x.bytes;
}

// Corners run top-left, top-right, bottom-right, bottom-left as seen from -z, which is clockwise
// from the front. uv (0, 0) is at the top-left.
MeshSpec Quad(float cx, float cy, float z, float size) {
    float h = size / 2;
    MeshSpec spec;
    spec.positions = {cx - h, cy + h, z, cx + h, cy + h, z, cx + h, cy - h, z, cx - h, cy - h, z};
    spec.faces = {{0, 1, 2, 3}};
    spec.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    return spec;
}

// For each outward normal n, builds right and up vectors in the face's plane and places the
// corners at h * (n ± right ± up). For n = (0, 0, -1): f = (0, 0, 1), up = (0, 1, 0) and right =
// (1, 0, 0), so corner (-1, 1) lands at h * (-1, 1, -1).
MeshSpec Cube(float size) {
    MeshSpec spec;
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                 {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
    float h = size / 2;
    for (const auto& n : normals) {
        float up[3] = {0, 1, 0};
        // For the top and bottom faces, up is switched to +z because the y axis would be parallel
        // to their normals.
        if (n[1] != 0) {
            up[1] = 0;
            up[2] = 1;
        }
        float f[3] = {-n[0], -n[1], -n[2]};
        float right[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2],
                          up[0] * f[1] - up[1] * f[0]};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        uint32_t base = uint32_t(spec.positions.size() / 3);
        for (const auto& c : corners)
            for (int k = 0; k < 3; ++k)
                spec.positions.push_back(h * (n[k] + c[0] * right[k] + c[1] * up[k]));
        spec.uvs.insert(spec.uvs.end(), {0, 0, 1, 0, 1, 1, 0, 1});
        spec.faces.push_back({base, base + 1, base + 2, base + 3});
    }
    return spec;
}

// b's face indices are shifted by a's vertex count so they still point at b's vertices after the
// append. a's withNormals and withMaterial flags are kept and b's are dropped.
MeshSpec Merge(const MeshSpec& a, const MeshSpec& b) {
    MeshSpec out = a;
    uint32_t base = uint32_t(a.positions.size() / 3);
    out.positions.insert(out.positions.end(), b.positions.begin(), b.positions.end());
    out.uvs.insert(out.uvs.end(), b.uvs.begin(), b.uvs.end());
    for (auto face : b.faces) {
        for (uint32_t& i : face)
            i += base;
        out.faces.push_back(face);
    }
    return out;
}

Stage::Stage(RMRenderTarget* target) {
    Direct3DRMCreate(&rm);
    rm->CreateDeviceFromTarget(target, &device);
    rm->CreateFrame(nullptr, &scene);
    rm->CreateFrame(scene, &camera);
    rm->CreateViewport(device, camera, 0, 0, device->GetWidth(), device->GetHeight(), &viewport);
    viewport->SetBack(1000.0f);
}

// Released in reverse order of creation, with the engine last.
Stage::~Stage() {
    viewport->Release();
    device->Release();
    camera->Release();
    scene->Release();
    rm->Release();
}

// Writes the spec to `.x` bytes, loads them from memory with no texture callback, applies the
// texture, material and grey colour, and puts the resulting mesh on a new frame under the scene.
IDirect3DRMFrame* Stage::AddMesh(const MeshSpec& spec, IDirect3DRMTexture* texture,
                                 IDirect3DRMMaterial* material, float grey) {
    std::vector<uint8_t> bytes = WriteMesh(spec);
    D3DRMLOADMEMORY memory{bytes.data(), uint32_t(bytes.size())};
    IDirect3DRMMeshBuilder* builder = nullptr;
    IDirect3DRMMesh* mesh = nullptr;
    IDirect3DRMFrame* frame = nullptr;
    rm->CreateMeshBuilder(&builder);
    builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr);
    builder->SetTexture(texture);
    builder->SetMaterial(material);
    builder->SetColorRGB(grey, grey, grey);
    builder->CreateMesh(&mesh);
    rm->CreateFrame(scene, &frame);
    frame->AddVisual(mesh);
    mesh->Release();
    builder->Release();
    frame->Release();
    return frame;
}

void Stage::Draw() {
    viewport->Clear();
    viewport->Render(scene);
    device->Update();
}

// Rotates each vertex v by v cos + (k × v) sin + k (k · v)(1 - cos), where k is the unit axis. For
// example, axis (0, 0, 1) and angle π/2 turn (1, 0, 0) into (0, 1, 0).
void TurnMesh(MeshSpec& spec, const float axis[3], float angle) {
    float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    float k[3] = {axis[0] / length, axis[1] / length, axis[2] / length};
    float cs = std::cos(angle), sn = std::sin(angle);
    for (size_t i = 0; i < spec.positions.size(); i += 3) {
        float* v = &spec.positions[i];
        float d = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
        float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                          k[0] * v[1] - k[1] * v[0]};
        for (int j = 0; j < 3; ++j)
            v[j] = v[j] * cs + cross[j] * sn + k[j] * d * (1 - cs);
    }
}

} // namespace enginetest
