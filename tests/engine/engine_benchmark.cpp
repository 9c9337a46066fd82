// Clear + Render + Update of a textured, lit slab of about 350 triangles
// filling about a third of a 640x480 view, against Mesa's off-screen OpenGL
// drawing the same scene.
#include "engine_support.h"
#include "mesa_reference.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace enginetest;

namespace {

// Depth of the slab's centre in front of the camera. The engine places the slab's frame at this z,
// and the reference adds it to every vertex's z, so both renders see the slab at the same depth.
// The engine's light sits 10 units nearer the camera.
constexpr float kDistance = 12.0f;

// A 10 x 7 unit slab, 1 deep, its faces in a 10 x 7 grid of quads: 348
// triangles, turned a little so that three sides show.
MeshSpec Slab() {
    MeshSpec spec;
    const int nx = 10, ny = 7;
    const float w = 10, h = 7, d = 0.5f;
    // Appends one vertex with its uv and returns its index, so faces can be built from the
    // returned values. Positions hold three floats per vertex, so size / 3 - 1 is the index of the
    // vertex just added.
    auto vertex = [&](float x, float y, float z, float u, float v) {
        spec.positions.insert(spec.positions.end(), {x, y, z});
        spec.uvs.insert(spec.uvs.end(), {u, v});
        return uint32_t(spec.positions.size() / 3 - 1);
    };
    for (int side = 0; side < 2; ++side) { // front at -d, back at +d
        float z = side ? d : -d;
        uint32_t base = uint32_t(spec.positions.size() / 3);
        // Each side is an (nx + 1) x (ny + 1) lattice, 11 x 8 here, spread over the w x h face. u
        // runs 0..1 left to right and v runs 0..1 top to bottom; base is where this side's lattice
        // starts.
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                vertex(-w / 2 + w * i / nx, h / 2 - h * j / ny, z, float(i) / nx, float(j) / ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // a is the lattice point at column i, row j, b is right of it, c is below b and e
                // is below a. The back lists them as b, a, e, c, the reverse of the front, so each
                // side keeps the clockwise-from-front order the writer needs when seen from
                // outside.
                uint32_t a = base + uint32_t(j * (nx + 1) + i), b = a + 1, c = b + nx + 1,
                         e = a + nx + 1;
                if (side)
                    spec.faces.push_back({b, a, e, c});
                else
                    spec.faces.push_back({a, b, c, e});
            }
    }
    // The rim: one quad per grid step along each edge.
    const int steps[4] = {nx, ny, nx, ny};
    // The rim outline runs top-left, top-right, bottom-right, bottom-left and repeats the first
    // corner, so edge e always runs from corners[e] to corners[e + 1].
    const float corners[5][2] = {
        {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}, {-w / 2, h / 2}};
    for (int e = 0; e < 4; ++e)
        for (int s = 0; s < steps[e]; ++s) {
            // t0 and t1 split edge e into steps[e] equal pieces. For example, on the top edge (10
            // steps), s = 3 gives x from -2 to -1 at y 3.5.
            float t0 = float(s) / steps[e], t1 = float(s + 1) / steps[e];
            float x0 = corners[e][0] + (corners[e + 1][0] - corners[e][0]) * t0;
            float y0 = corners[e][1] + (corners[e + 1][1] - corners[e][1]) * t0;
            float x1 = corners[e][0] + (corners[e + 1][0] - corners[e][0]) * t1;
            float y1 = corners[e][1] + (corners[e + 1][1] - corners[e][1]) * t1;
            // Rim quads get vertices of their own rather than reusing the face lattices, so their
            // uv can run along the edge (u = t) and through the depth (v is 0 at the front, 1 at
            // the back). There are 34 rim quads and 140 face quads, 174 in all.
            uint32_t a = vertex(x0, y0, -d, t0, 0), b = vertex(x1, y1, -d, t1, 0);
            uint32_t c = vertex(x1, y1, d, t1, 1), f = vertex(x0, y0, d, t0, 1);
            spec.faces.push_back({b, a, f, c});
        }
    // Turned by 0.5 radians about (1, -0.5, 0.5).
    const float axis[3] = {1.0f, -0.5f, 0.5f};
    // The turn is baked into the positions. The engine reads them through the written `.x` file
    // and the reference copies them directly, so both draw the same turned slab.
    TurnMesh(spec, axis, 0.5f);
    return spec;
}

// Packs a 565 texel from the coordinates. Red is x scaled to 0..31, inverted in every other 32-row
// band; green is y scaled to 0..63; blue comes from bits of x xor y. For example, (255, 0) gives r
// 31, g 0, b 31.
uint16_t Texel(uint32_t x, uint32_t y) {
    uint32_t r = (x * 31 / 255) ^ ((y / 32) & 1 ? 31 : 0), g = (y * 63 / 255),
             b = ((x ^ y) >> 3) & 31;
    return uint16_t(r << 11 | g << 5 | b);
}

// The same texels the engine's texture gets through MakeTexture(..., Texel), stored row by row for
// the reference renderer.
std::vector<uint16_t> Picture() {
    std::vector<uint16_t> texels(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            texels[y * 256 + x] = Texel(x, y);
    return texels;
}

// Times one engine frame. The scene is built once before the timed loop, with the same levels the
// reference gets: ambient 0.5, light 0.6, emissive 0.1, grey 0.8.
void EngineFrame(benchmark::State& state) {
    BufferTarget target(640, 480);
    Stage stage(&target);
    IDirect3DRMLight *ambient = nullptr, *light = nullptr;
    IDirect3DRMFrame* lightFrame = nullptr;
    IDirect3DRMMaterial* material = nullptr;
    stage.rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.5f, 0.5f, 0.5f, &ambient);
    stage.scene->AddLight(ambient);
    stage.rm->CreateLightRGB(D3DRMLIGHT_PARALLELPOINT, 0.6f, 0.6f, 0.6f, &light);
    stage.rm->CreateFrame(stage.scene, &lightFrame);
    lightFrame->SetPosition(stage.scene, 0, 0, kDistance - 10);
    lightFrame->AddLight(light);
    stage.rm->CreateMaterial(5.0f, &material);
    material->SetEmissive(0.1f, 0.1f, 0.1f);
    IDirect3DRMTexture* texture = MakeTexture(stage.rm, 256, 256, Texel);
    texture->SetColors(256);
    IDirect3DRMFrame* frame = stage.AddMesh(Slab(), texture, material, 0.8f);
    frame->SetPosition(stage.scene, 0, 0, kDistance);
    // Only Clear, Render and Update are timed. DoNotOptimize keeps the picture's buffer observed,
    // so the work that fills it cannot be dropped.
    for (auto _ : state) {
        stage.viewport->Clear();
        stage.viewport->Render(stage.scene);
        stage.device->Update();
        benchmark::DoNotOptimize(target.pixels.data());
    }
    // The share of non-black pixels in the last frame, reported as a counter to show how much of
    // the view the slab covers.
    size_t covered = 0;
    for (uint16_t pixel : target.pixels)
        covered += pixel != 0;
    state.counters["covered"] = double(covered) / double(target.pixels.size());
    // The stage's own objects are released by its destructor; only the objects made in this
    // function are released here.
    ambient->Release();
    light->Release();
    lightFrame->Release();
    material->Release();
    texture->Release();
}
BENCHMARK(EngineFrame)->Unit(benchmark::kMicrosecond);

// Builds the same scene as plain arrays: positions moved back by kDistance, and the uvs, faces,
// levels and texels copied. Only Render is timed. Without an OSMesa context the benchmark is
// skipped with an error.
void MesaFrame(benchmark::State& state) {
    MeshSpec slab = Slab();
    std::vector<uint16_t> picture = Picture();
    ReferenceScene scene;
    scene.positions = slab.positions;
    for (size_t i = 2; i < scene.positions.size(); i += 3)
        scene.positions[i] += kDistance;
    scene.uvs = slab.uvs;
    scene.faces = slab.faces;
    scene.colour = 0.8f;
    scene.emissive = 0.1f;
    scene.ambient = 0.5f;
    scene.light = 0.6f;
    scene.texture = picture.data();
    scene.textureWidth = scene.textureHeight = 256;
    MesaRenderer mesa(scene);
    if (!mesa.Ready()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state)
        mesa.Render();
}
BENCHMARK(MesaFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
