// The engine against Mesa's off-screen OpenGL on the same lit cube: the
// silhouettes must agree to within a pixel along their edges, and the flat
// faces' colours to within the 16-bit picture's steps.
#include "engine_support.h"
#include "mesa_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

using namespace enginetest;

namespace {

// One view of the cube: how it is turned, how far in front of the camera it sits, and where the
// light is, in scene coordinates.
struct CubeCase {
    const char* name;
    float axis[3];
    float angle;
    float distance;
    float light[3]; // place of the parallel point light
};

// The cube's corners turned by `angle` about `axis`.
MeshSpec TurnedCube(const CubeCase& c) {
    MeshSpec spec = Cube(2.0f);
    TurnMesh(spec, c.axis, c.angle);
    return spec;
}

// For each case, renders the turned cube into a 640 x 480 565 picture with the engine, and again
// with the reference at the same depth and light, then compares the two pixel by pixel.
TEST(MesaCrossCheck, LitCubeSilhouettesAndFaceColoursAgree) {
    const CubeCase cases[] = {
        {"turned about a tilted axis", {1, -0.5f, 0.5f}, 0.9f, 6, {0, 0, -4}},
        {"corner on", {1, 1, 0}, 0.7f, 5, {3, 2, -6}},
        {"far and small", {0.2f, 1, 0.3f}, 2.4f, 30, {-5, 5, 0}},
    };
    for (const CubeCase& c : cases) {
        const float emissive = 0.1f, ambient = 0.3f, light = 0.6f, grey = 0.8f;
        MeshSpec cube = TurnedCube(c);

        BufferTarget target(640, 480);
        Stage stage(&target);
        IDirect3DRMLight *ambientLight = nullptr, *parallel = nullptr;
        IDirect3DRMFrame* lightFrame = nullptr;
        IDirect3DRMMaterial* material = nullptr;
        stage.rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, ambient, ambient, ambient, &ambientLight);
        stage.scene->AddLight(ambientLight);
        stage.rm->CreateLightRGB(D3DRMLIGHT_PARALLELPOINT, light, light, light, &parallel);
        stage.rm->CreateFrame(stage.scene, &lightFrame);
        lightFrame->SetPosition(stage.scene, c.light[0], c.light[1], c.light[2]);
        lightFrame->AddLight(parallel);
        // Power 0 and a black specular leave only emissive, ambient and diffuse light, the terms
        // the reference scene has fields for.
        stage.rm->CreateMaterial(0.0f, &material);
        material->SetEmissive(emissive, emissive, emissive);
        material->SetSpecular(0, 0, 0);
        IDirect3DRMFrame* frame = stage.AddMesh(cube, nullptr, material, grey);
        frame->SetPosition(stage.scene, 0, 0, c.distance);
        stage.Draw();

        ReferenceScene reference;
        reference.positions = cube.positions;
        // The engine moves the cube through its frame; the reference has no frame, so the distance
        // is added to each z directly.
        for (size_t i = 2; i < reference.positions.size(); i += 3)
            reference.positions[i] += c.distance;
        reference.faces = cube.faces;
        reference.colour = grey;
        reference.emissive = emissive;
        reference.ambient = ambient;
        reference.light = light;
        // The direction from the cube's centre (0, 0, distance) to the light, normalised. In the
        // first case, light (0, 0, -4) and distance 6 give (0, 0, -10), which becomes (0, 0, -1).
        float toward[3] = {c.light[0], c.light[1], c.light[2] - c.distance};
        float length =
            std::sqrt(toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2]);
        for (int i = 0; i < 3; ++i)
            reference.toward[i] = toward[i] / length;
        MesaRenderer mesa(reference);
        ASSERT_TRUE(mesa.Ready());
        mesa.Render();

        // Silhouettes: intersection over union, and every pixel where they
        // differ lies next to the edge of Mesa's silhouette.
        auto mesaCovers = [&](int x, int y) {
            const uint8_t* p = mesa.At(uint32_t(x), uint32_t(y));
            return p[0] | p[1] | p[2];
        };
        size_t both = 0, either = 0, faraway = 0;
        std::set<int> intensities;
        size_t compared = 0, offColour = 0;
        int largest = 0;
        // The border row and column are skipped so every 3 x 3 neighbourhood stays inside the
        // picture.
        for (int y = 1; y < 479; ++y)
            for (int x = 1; x < 639; ++x) {
                bool ours = target.At(uint32_t(x), uint32_t(y)) != 0;
                bool theirs = mesaCovers(x, y);
                both += ours && theirs;
                either += ours || theirs;
                bool nearEdge = false, interior = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        bool neighbour = mesaCovers(x + dx, y + dy);
                        // nearEdge is set when some neighbour differs from this pixel in the
                        // reference's coverage, meaning the pixel touches the reference
                        // silhouette's edge.
                        nearEdge = nearEdge || neighbour != theirs;
                        const uint8_t* p = mesa.At(uint32_t(x + dx), uint32_t(y + dy));
                        // interior holds only when all nine pixels are covered and share this
                        // pixel's first channel value, so the pixel sits inside one flat face
                        // rather than on a border between faces.
                        interior =
                            interior && neighbour && p[0] == mesa.At(uint32_t(x), uint32_t(y))[0];
                    }
                faraway += ours != theirs && !nearEdge;
                // Colours, away from any edge between faces.
                if (interior && ours) {
                    int rgb[3];
                    target.Rgb(uint32_t(x), uint32_t(y), rgb);
                    const uint8_t* p = mesa.At(uint32_t(x), uint32_t(y));
                    ++compared;
                    for (int k = 0; k < 3; ++k) {
                        // The tolerance is 9 of 255. One 5-bit step is 255 / 31, about 8.2, so a
                        // one-step difference plus the integer expansion's rounding still passes.
                        largest = std::max(largest, std::abs(rgb[k] - int(p[k])));
                        offColour += std::abs(rgb[k] - int(p[k])) > 9;
                    }
                    // Records the reference's second channel inside faces. At least two distinct
                    // values show the light shades the faces differently.
                    intensities.insert(p[1]);
                }
            }
        double iou = double(both) / double(either);
        std::printf("%s: intersection over union %.4f, %zu face pixels compared, largest "
                    "channel difference %d of 255\n",
                    c.name, iou, compared, largest);
        EXPECT_GE(iou, 0.99) << c.name;
        EXPECT_EQ(faraway, 0u) << c.name;
        // Requiring more than 100 compared pixels keeps the colour check from passing when it saw
        // no face pixels at all.
        EXPECT_GT(compared, 100u) << c.name;
        EXPECT_EQ(offColour, 0u) << c.name << ": " << offColour << " of " << compared;
        EXPECT_GE(intensities.size(), 2u) << c.name; // the faces differ in light

        // Only the objects made in this iteration are released here; the stage releases its own
        // when it goes out of scope at the end of the iteration.
        ambientLight->Release();
        parallel->Release();
        lightFrame->Release();
        material->Release();
    }
}

} // namespace
