// Reference counts, the frame hierarchy, placement and the constant spin.
#include "engine_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace enginetest;

namespace {

// Holds one IDirect3DRM for a test's scope, created on construction and given back by Release on
// destruction.
struct Engine {
    Engine() { Direct3DRMCreate(&rm); }
    ~Engine() { rm->Release(); }
    IDirect3DRM* rm = nullptr;
};

TEST(SceneGraph, ReleaseGivesBackOneReference) {
    Engine e;
    IDirect3DRMMaterial* material = nullptr;
    ASSERT_EQ(e.rm->CreateMaterial(5.0f, &material), D3DRM_OK);
    // CreateMaterial hands back a count of 1, so each AddRef returns one more and each Release one
    // less, reaching 0 on the third.
    EXPECT_EQ(material->AddRef(), 2u);
    EXPECT_EQ(material->AddRef(), 3u);
    EXPECT_EQ(material->Release(), 2u);
    EXPECT_EQ(material->Release(), 1u);
    EXPECT_EQ(material->Release(), 0u);
}

TEST(SceneGraph, ChildFrameStaysWhileItsParentHoldsIt) {
    Engine e;
    IDirect3DRMFrame *root = nullptr, *child = nullptr;
    e.rm->CreateFrame(nullptr, &root);
    e.rm->CreateFrame(root, &child);
    EXPECT_EQ(child->GetParent(), root);
    // Ours and the parent's: giving back ours leaves the parent's.
    EXPECT_EQ(child->AddRef(), 3u);
    EXPECT_EQ(child->Release(), 2u);
    EXPECT_EQ(child->Release(), 1u);
    // The child's count is now 1, the parent's hold alone, yet it stays usable because the parent
    // still holds it.
    EXPECT_EQ(child->SetPosition(root, 1, 2, 3), D3DRM_OK);
    D3DVECTOR where;
    EXPECT_EQ(child->GetPosition(root, &where), D3DRM_OK);
    // GetPosition answers in root's coordinates, the same frame SetPosition used, so y comes back
    // as the 2 that was given.
    EXPECT_FLOAT_EQ(where.y, 2.0f);
    EXPECT_EQ(root->Release(), 0u); // takes the child with it
}

TEST(SceneGraph, HoldersKeepWhatTheyUse) {
    // The target is declared before the engine, so it is destroyed last and outlives the engine
    // and the device drawn into it.
    BufferTarget target(64, 48);
    Engine e;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMFrame* camera = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
    ASSERT_EQ(e.rm->CreateDeviceFromTarget(&target, &device), D3DRM_OK);
    EXPECT_EQ(device->GetWidth(), 64u);
    EXPECT_EQ(device->GetHeight(), 48u);
    e.rm->CreateFrame(nullptr, &camera);
    ASSERT_EQ(e.rm->CreateViewport(device, camera, 0, 0, 64, 48, &viewport), D3DRM_OK);
    EXPECT_EQ(device->AddRef(), 3u); // ours, the viewport's, this one
    device->Release();
    // The camera count is 3: ours, the viewport's and this AddRef.
    EXPECT_EQ(camera->AddRef(), 3u);
    camera->Release();
    // Releasing the viewport drops its holds on device and camera, so our own Release of each then
    // reaches 0.
    EXPECT_EQ(viewport->Release(), 0u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(camera->Release(), 0u);

    IDirect3DRMMeshBuilder* builder = nullptr;
    IDirect3DRMMesh* mesh = nullptr;
    IDirect3DRMMaterial* material = nullptr;
    IDirect3DRMFrame* frame = nullptr;
    // The mesh file is built in memory, and bytes must stay alive until Load has read it.
    std::vector<uint8_t> bytes = WriteMesh(Quad(0, 0, 0, 1));
    D3DRMLOADMEMORY memory{bytes.data(), uint32_t(bytes.size())};
    e.rm->CreateMeshBuilder(&builder);
    ASSERT_EQ(builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr), D3DRM_OK);
    e.rm->CreateMaterial(1.0f, &material);
    builder->SetMaterial(material);
    builder->CreateMesh(&mesh);
    EXPECT_EQ(material->AddRef(), 4u); // ours, the builder's, the mesh's, this one
    material->Release();
    builder->Release();
    // After the builder goes, 3 counts ours, the mesh's and this AddRef.
    EXPECT_EQ(material->AddRef(), 3u);
    material->Release();
    e.rm->CreateFrame(nullptr, &frame);
    frame->AddVisual(mesh);
    EXPECT_EQ(mesh->Release(), 1u); // the frame's
    // Freeing the frame frees the mesh it holds, which gives back the mesh's hold on the material,
    // leaving only ours for the next line.
    EXPECT_EQ(frame->Release(), 0u);
    EXPECT_EQ(material->Release(), 0u);
}

TEST(SceneGraph, PositionsAreGivenInTheReferenceFramesCoordinates) {
    Engine e;
    IDirect3DRMFrame *root = nullptr, *a = nullptr, *b = nullptr;
    e.rm->CreateFrame(nullptr, &root);
    e.rm->CreateFrame(root, &a);
    e.rm->CreateFrame(a, &b);
    a->SetPosition(root, 10, 0, 0);
    // a sits at (10, 0, 0) in root, so a point given as (0, 5, 0) in root is (-10, 5, 0) from a.
    b->SetPosition(root, 0, 5, 0); // stored relative to a
    D3DVECTOR where;
    b->GetPosition(a, &where);
    EXPECT_FLOAT_EQ(where.x, -10.0f);
    EXPECT_FLOAT_EQ(where.y, 5.0f);
    // b keeps its offset (-10, 5, 0) from a, so in root it is now at 20 - 10 = 10 on x and still 5
    // on y.
    a->SetPosition(root, 20, 0, 0); // b moves with its parent
    b->GetPosition(root, &where);
    EXPECT_FLOAT_EQ(where.x, 10.0f);
    EXPECT_FLOAT_EQ(where.y, 5.0f);
    a->Release();
    b->Release();
    root->Release();
}

// Rodrigues' rotation of v about the unit axis k by angle t.
D3DVECTOR Rotate(D3DVECTOR v, D3DVECTOR k, double t) {
    // Computes v cos t + (k × v) sin t + k (k · v)(1 - cos t), with d the dot product; k must be
    // of unit length for the result to be a pure rotation.
    double c = std::cos(t), s = std::sin(t), d = k.x * v.x + k.y * v.y + k.z * v.z;
    // Components of the cross product k × v.
    double cx = k.y * v.z - k.z * v.y, cy = k.z * v.x - k.x * v.z, cz = k.x * v.y - k.y * v.x;
    return {float(v.x * c + cx * s + k.x * d * (1 - c)),
            float(v.y * c + cy * s + k.y * d * (1 - c)),
            float(v.z * c + cz * s + k.z * d * (1 - c))};
}

TEST(SceneGraph, MoveTurnsEachFrameByItsRotationOncePerCall) {
    Engine e;
    IDirect3DRMFrame *root = nullptr, *spinner = nullptr;
    e.rm->CreateFrame(nullptr, &root);
    e.rm->CreateFrame(root, &spinner);
    ASSERT_EQ(spinner->SetRotation(root, 1.0f, -0.5f, 0.5f, 0.07f), D3DRM_OK);
    D3DVECTOR axis;
    D3DVALUE theta;
    spinner->GetRotation(root, &axis, &theta);
    // The given axis (1, -0.5, 0.5) has length sqrt(1 + 0.25 + 0.25) = sqrt(1.5).
    const double length = std::sqrt(1.5);
    EXPECT_NEAR(axis.x, 1.0 / length, 1e-6); // taken as a direction
    EXPECT_NEAR(axis.y, -0.5 / length, 1e-6);
    EXPECT_FLOAT_EQ(theta, 0.07f);

    struct Step {
        float delta;
        int repeat;
        double total; // angle turned so far
    };
    // Each Move(delta) turns by 0.07 times delta: one step gives 0.07, nine more 0.70, two half
    // steps of 0.035 give 0.77, and a thousand more 70.77, checking the angle stays within 1e-4
    // over many calls.
    const Step steps[] = {{1.0f, 1, 0.07}, {1.0f, 9, 0.70}, {0.5f, 2, 0.77}, {1.0f, 1000, 70.77}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.repeat; ++i)
            root->Move(step.delta);
        D3DVECTOR direction, up;
        spinner->GetOrientation(root, &direction, &up);
        // A frame starts facing +z with +y up, so the expected orientation is those two vectors
        // turned by the total angle about the axis.
        D3DVECTOR wantDirection = Rotate({0, 0, 1}, axis, step.total);
        D3DVECTOR wantUp = Rotate({0, 1, 0}, axis, step.total);
        EXPECT_NEAR(direction.x, wantDirection.x, 1e-4) << "after " << step.total;
        EXPECT_NEAR(direction.y, wantDirection.y, 1e-4) << "after " << step.total;
        EXPECT_NEAR(direction.z, wantDirection.z, 1e-4) << "after " << step.total;
        EXPECT_NEAR(up.x, wantUp.x, 1e-4) << "after " << step.total;
        EXPECT_NEAR(up.y, wantUp.y, 1e-4) << "after " << step.total;
        EXPECT_NEAR(up.z, wantUp.z, 1e-4) << "after " << step.total;
    }
    D3DVECTOR where;
    spinner->GetPosition(root, &where);
    // No position was ever set, so x must still be 0 after all the turning.
    EXPECT_FLOAT_EQ(where.x, 0.0f); // the spin turns the frame about its own origin
    spinner->Release();
    root->Release();
}

TEST(SceneGraph, BadArgumentsAreRefused) {
    Engine e;
    IDirect3DRMFrame* frame = nullptr;
    IDirect3DRMLight* light = nullptr;
    e.rm->CreateFrame(nullptr, &frame);
    // A zero axis has no direction to normalise and must be refused.
    EXPECT_LT(frame->SetRotation(nullptr, 0, 0, 0, 1.0f), 0);
    EXPECT_LT(frame->AddVisual(nullptr), 0);
    EXPECT_LT(frame->AddLight(nullptr), 0);
    EXPECT_LT(e.rm->CreateLightRGB(D3DRMLIGHT_SPOT, 1, 1, 1, &light), 0);
    // Here both the device and the out pointer are null.
    EXPECT_LT(e.rm->CreateViewport(nullptr, frame, 0, 0, 1, 1, nullptr), 0);
    BufferTarget target(64, 48);
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
    e.rm->CreateDeviceFromTarget(&target, &device);
    // x 10 plus width 60 reaches 70, past the device's width of 64.
    EXPECT_LT(e.rm->CreateViewport(device, frame, 10, 0, 60, 48, &viewport), 0);
    ASSERT_EQ(e.rm->CreateViewport(device, frame, 0, 0, 64, 48, &viewport), D3DRM_OK);
    // The back plane 0.5 would lie in front of the front plane at 1.0.
    EXPECT_LT(viewport->SetBack(0.5f), 0); // in front of the front plane
    EXPECT_EQ(viewport->SetBack(5000.0f), D3DRM_OK);
    EXPECT_FLOAT_EQ(viewport->GetBack(), 5000.0f);
    // SetBack leaves the front plane and field at their values of 1.0 and 0.5.
    EXPECT_FLOAT_EQ(viewport->GetFront(), 1.0f);
    EXPECT_FLOAT_EQ(viewport->GetField(), 0.5f);
    viewport->Release();
    device->Release();
    frame->Release();
}

TEST(SceneGraph, SetColorsLimitsTheTexturesColours) {
    Engine e;
    // 64 x 64 texels, each a different colour.
    IDirect3DRMTexture* texture = MakeTexture(e.rm, 64, 64, [](uint32_t x, uint32_t y) {
        // Red takes x & 31, green y, and bit 4 takes x >> 5, so x = 1 and x = 33 share red 1 but
        // differ in bit 4, giving 32 × 2 × 64 = 4096 distinct values.
        return uint16_t((x & 31) << 11 | (y & 63) << 5 | (x >> 5) << 4);
    });
    // Reads all 4096 texels, sorts them and counts the distinct ones.
    auto count = [&]() {
        std::vector<uint32_t> seen;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                seen.push_back(texture->GetTexel(x, y));
        std::sort(seen.begin(), seen.end());
        return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
    };
    EXPECT_EQ(count(), 4096u);
    EXPECT_EQ(texture->SetColors(256), D3DRM_OK);
    EXPECT_LE(count(), 256u);
    EXPECT_GE(count(), 64u); // reduced, not wiped out
    // Raising the limit again brings back all 4096 colours, so the original texels are kept
    // alongside the reduced ones.
    EXPECT_EQ(texture->SetColors(65536), D3DRM_OK);
    EXPECT_EQ(count(), 4096u);
    // A limit of zero colours is refused.
    EXPECT_LT(texture->SetColors(0), 0);
    texture->Release();
}

} // namespace
