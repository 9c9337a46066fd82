// Rendering of small test scenes, checked by pixel.
#include "engine_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
// A square of side 2 at depth 10 covers 96 x 96 pixels: 480 pixels per unit
// at depth 1 with the default front plane and field.
constexpr uint32_t kLeft = 272, kTop = 192, kRight = 368, kBottom = 288;

bool Inside(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

void AddAmbient(Stage& stage, float level) {
    IDirect3DRMLight* light = nullptr;
    ASSERT_GE(stage.rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, level, level, level, &light), 0);
    stage.scene->AddLight(light);
    light->Release();
}

TEST(Render, SquareCoversExactlyItsScreenRectangleAndNothingElse) {
    for (bool layout555 : {false, true}) {
        BufferTarget target(kWidth, kHeight, layout555, 0x5A5A);
        Stage stage(&target);
        AddAmbient(stage, 1.0f);
        stage.AddMesh(Quad(0, 0, 10, 2));
        stage.Draw();
        uint16_t white = layout555 ? 0x7FFF : 0xFFFF;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(target.At(x, y), Inside(x, y, kLeft, kTop, kRight, kBottom) ? white : 0)
                    << "pixel " << x << "," << y << (layout555 ? " in 555" : " in 565");
    }
}

// Clears, renders and updates through a viewport over part of the device only.
void DrawThroughViewport(Stage& stage, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    IDirect3DRMViewport* view = nullptr;
    ASSERT_GE(stage.rm->CreateViewport(stage.device, stage.camera, x, y, width, height, &view), 0);
    view->Clear();
    view->Render(stage.scene);
    stage.device->Update();
    view->Release();
}

TEST(Render, NothingOutsideTheViewportIsTouched) {
    BufferTarget target(kWidth, kHeight, false, 0x5A5A);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    stage.AddMesh(Quad(0, 0, 2, 40)); // far larger than the view
    DrawThroughViewport(stage, 100, 50, 200, 150);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(target.At(x, y), Inside(x, y, 100, 50, 300, 200) ? 0xFFFF : 0x5A5A)
                << "pixel " << x << "," << y;
}

TEST(Render, EnormousFacesThroughTheViewTouchNothingOutsideIt) {
    // A face the fuzzer found: clipped to the front plane and the guard band
    // in floats, a corner of 1e38 lands at about 4e31 pixels. The rasterizer
    // must take that without overflow (the sanitized build checks it).
    BufferTarget target(kWidth, kHeight, false, 0x5A5A);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    MeshSpec spec;
    spec.positions = {-1.9296875f, 1.7014118e38f, -0.0028486f, 0.5000057f, -1.0633824e37f, 2.0f,
                      0.125f,      -1.9296874f,   2.0f,        -0.5f,      -1.953125f,     2.0f};
    spec.faces = {{0, 1, 2, 3}};
    spec.withNormals = false;
    stage.AddMesh(spec);
    DrawThroughViewport(stage, 100, 50, 16, 16);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (!Inside(x, y, 100, 50, 116, 66)) {
                ASSERT_EQ(target.At(x, y), 0x5A5A) << "pixel " << x << "," << y;
            }
}

TEST(Render, ClearLeavesEveryPixelZeroAndForgetsThePreviousPicture) {
    BufferTarget target(kWidth, kHeight, false, 0x1234);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    IDirect3DRMFrame* frame = stage.AddMesh(Quad(0, 0, 10, 2));
    stage.Draw();
    frame->SetPosition(stage.scene, 30, 0, 0); // out of view
    stage.Draw();
    for (uint16_t pixel : target.pixels)
        ASSERT_EQ(pixel, 0);
}

TEST(Render, ClearForgetsALargeNearPictureWhenASmallFarOneFollowsElsewhere) {
    BufferTarget target(kWidth, kHeight, false, 0x5A5A);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    // Near and large: x 0..320, y 48..432. Far and small: x 296..392,
    // y 168..264, partly behind where the large one was.
    IDirect3DRMFrame* large = stage.AddMesh(Quad(-2, 0, 5, 4));
    IDirect3DRMFrame* small = stage.AddMesh(Quad(1, 1, 20, 4));
    small->SetPosition(stage.scene, 1000, 0, 0);
    stage.Draw();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(target.At(x, y), Inside(x, y, 0, 48, 320, 432) ? 0xFFFF : 0)
                << "first frame, pixel " << x << "," << y;
    large->SetPosition(stage.scene, 1000, 0, 0);
    small->SetPosition(stage.scene, 0, 0, 0);
    stage.Draw();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(target.At(x, y), Inside(x, y, 296, 168, 392, 264) ? 0xFFFF : 0)
                << "second frame, pixel " << x << "," << y;
}

TEST(Render, CoveredBlackBecomesTheDarkestOpaquePixel) {
    for (bool layout555 : {false, true}) {
        BufferTarget target(kWidth, kHeight, layout555);
        Stage stage(&target);
        AddAmbient(stage, 1.0f);
        IDirect3DRMTexture* black =
            MakeTexture(stage.rm, 4, 4, [](uint32_t, uint32_t) { return 0; });
        stage.AddMesh(Quad(0, 0, 10, 2), black); // black texture
        black->Release();
        stage.Draw();
        EXPECT_EQ(target.At(320, 240), 1);
        EXPECT_EQ(target.At(kLeft - 1, 240), 0);
    }
    BufferTarget unlit(kWidth, kHeight);
    Stage stage(&unlit); // no light at all: the face comes out black
    stage.AddMesh(Quad(0, 0, 10, 2));
    stage.Draw();
    EXPECT_EQ(unlit.At(320, 240), 1);
}

TEST(Render, NearerSquareWinsWhicheverIsDrawnFirst) {
    std::vector<uint16_t> pictures[2];
    for (int order = 0; order < 2; ++order) {
        BufferTarget target(kWidth, kHeight);
        Stage stage(&target);
        AddAmbient(stage, 1.0f);
        MeshSpec nearSquare = Quad(0.5f, 0, 10, 2), farSquare = Quad(-0.5f, 0, 12, 2);
        if (order == 0) {
            stage.AddMesh(nearSquare, nullptr, nullptr, 1.0f);
            stage.AddMesh(farSquare, nullptr, nullptr, 0.5f);
        } else {
            stage.AddMesh(farSquare, nullptr, nullptr, 0.5f);
            stage.AddMesh(nearSquare, nullptr, nullptr, 1.0f);
        }
        stage.Draw();
        // Where both cover, the near white one shows; left of it, the far grey one.
        EXPECT_EQ(target.At(300, 240), 0xFFFF) << "order " << order;
        EXPECT_NE(target.At(262, 240), 0xFFFF) << "order " << order;
        EXPECT_NE(target.At(262, 240), 0) << "order " << order;
        pictures[order] = target.pixels;
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

struct QuadrantCase {
    bool layout555;
    float light;
    uint16_t expected[4]; // red, green, blue, white quadrants
};

TEST(Render, TextureRunsUToTheRightAndVDownwardsInEitherLayoutAndLight) {
    // Half light: 255 * 128 keeps the top 5 (or 6) bits of 16, 15 (or 31).
    const QuadrantCase cases[] = {
        {false, 1.0f, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {true, 1.0f, {0x7C00, 0x03E0, 0x001F, 0x7FFF}},
        {false, 0.5f, {0x7800, 0x03E0, 0x000F, 0x7BEF}},
        {true, 0.5f, {0x3C00, 0x01E0, 0x000F, 0x3DEF}},
    };
    for (const QuadrantCase& c : cases) {
        BufferTarget target(kWidth, kHeight, c.layout555);
        Stage stage(&target);
        AddAmbient(stage, c.light);
        // Quadrants: red top left, green top right, blue bottom left, white bottom right.
        IDirect3DRMTexture* texture = MakeTexture(stage.rm, 8, 8, [](uint32_t x, uint32_t y) {
            static const uint16_t quadrants[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
            return quadrants[y / 4][x / 4];
        });
        stage.AddMesh(Quad(0, 0, 10, 2), texture);
        texture->Release();
        stage.Draw();
        const char* name = c.layout555 ? "555" : "565";
        EXPECT_EQ(target.At(kLeft + 10, kTop + 10), c.expected[0]) << name << " " << c.light;
        EXPECT_EQ(target.At(kRight - 10, kTop + 10), c.expected[1]) << name << " " << c.light;
        EXPECT_EQ(target.At(kLeft + 10, kBottom - 10), c.expected[2]) << name << " " << c.light;
        EXPECT_EQ(target.At(kRight - 10, kBottom - 10), c.expected[3]) << name << " " << c.light;
    }
}

TEST(Render, TextureFollowsPerspectiveOnARecedingSquare) {
    BufferTarget target(kWidth, kHeight);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    // Left half red, right half green; the square runs from depth 4 to 16.
    IDirect3DRMTexture* texture = MakeTexture(
        stage.rm, 16, 16, [](uint32_t x, uint32_t) { return uint16_t(x < 8 ? 0xF800 : 0x07E0); });
    MeshSpec spec;
    spec.positions = {-2, 1, 4, 2, 1, 16, 2, -1, 16, -2, -1, 4};
    spec.faces = {{0, 1, 2, 3}};
    spec.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    stage.AddMesh(spec, texture);
    texture->Release();
    stage.Draw();
    // The texture's middle lies at (0, 0, 10): on screen at x = 320, where an
    // affine mapping would put it at the screen middle of the square instead.
    const uint32_t row = 240;
    uint32_t firstGreen = 0;
    for (uint32_t x = 0; x < kWidth && !firstGreen; ++x)
        if (target.At(x, row) == 0x07E0)
            firstGreen = x;
    EXPECT_NEAR(double(firstGreen), 320.0, 1.0);
    EXPECT_EQ(target.At(firstGreen - 2, row), 0xF800);
}

// A steeply receding wall, a parallelogram with texture coordinates that
// follow its plane. Each texel shows its own place (red x, green y), so the
// picture tells which texel every pixel sampled; it must be the texel under
// the exact perspective coordinate of the pixel's centre, give or take a
// quarter texel (the rasterizer steps coordinates linearly between exact
// points a few pixels apart).
struct RecedingCase {
    const char* name;
    uint32_t texWidth, texHeight; // at most 32 x 64
    float corners[4][3];          // clockwise on screen; the fourth = first + third - second
    float uvs[4][2];
};

TEST(Render, TextureCoordinatesStayWithinAQuarterTexelOfExactPerspective) {
    constexpr double kTolerance = 0.25; // texels
    const RecedingCase cases[] = {
        {"receding to the right",
         32,
         64,
         {{-1, 1, 2}, {3, 1, 30}, {3, -1, 30}, {-1, -1, 2}},
         {{0, 0}, {8, 0}, {8, 2}, {0, 2}}},
        {"receding to the left, coordinates turned",
         32,
         64,
         {{-2.5f, 0.8f, 24}, {0.6f, 1.2f, 1.8f}, {0.6f, -0.9f, 1.8f}, {-2.5f, -1.3f, 24}},
         {{1, 0}, {3.5f, 2}, {5, 0.25f}, {2.5f, -1.75f}}},
        {"through the right edge of the view",
         16,
         32,
         {{-1, 1, 2}, {9, 1.5f, 10}, {9, -1.5f, 10}, {-1, -2, 2}},
         {{0, 0}, {6, 1}, {6.5f, 4}, {0.5f, 3}}},
        {"sides not powers of two",
         24,
         40,
         {{-1, 1, 2}, {3, 1, 30}, {3, -1, 30}, {-1, -1, 2}},
         {{0, 0}, {8, 0}, {8, 2}, {0, 2}}},
    };
    for (const RecedingCase& c : cases) {
        BufferTarget target(kWidth, kHeight);
        Stage stage(&target);
        AddAmbient(stage, 1.0f);
        IDirect3DRMTexture* texture =
            MakeTexture(stage.rm, c.texWidth, c.texHeight,
                        [](uint32_t x, uint32_t y) { return uint16_t(x << 11 | y << 5 | 31); });
        MeshSpec spec;
        for (int i = 0; i < 4; ++i) {
            spec.positions.insert(spec.positions.end(), c.corners[i], c.corners[i] + 3);
            spec.uvs.insert(spec.uvs.end(), c.uvs[i], c.uvs[i] + 2);
        }
        spec.faces = {{0, 1, 2, 3}};
        stage.AddMesh(spec, texture);
        texture->Release();
        stage.Draw();

        // The wall is origin + s * e1 + t * e2 for s, t in 0..1.
        double o[3], e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            o[k] = c.corners[0][k];
            e1[k] = c.corners[1][k] - o[k];
            e2[k] = c.corners[3][k] - o[k];
        }
        size_t compared = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // The ray through the pixel's centre: o + s e1 + t e2 = l d.
                double d[3] = {(x + 0.5 - 320.0) / 480.0, -(y + 0.5 - 240.0) / 480.0, 1.0};
                double m[3][3], inverse[3][3];
                for (int k = 0; k < 3; ++k) {
                    m[k][0] = e1[k];
                    m[k][1] = e2[k];
                    m[k][2] = -d[k];
                }
                double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k) {
                        int r1 = (k + 1) % 3, r2 = (k + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                        inverse[r][k] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
                    }
                double st[2];
                for (int r = 0; r < 2; ++r)
                    st[r] = -(inverse[r][0] * o[0] + inverse[r][1] * o[1] + inverse[r][2] * o[2]);
                uint16_t pixel = target.At(x, y);
                bool inside = st[0] > 0.01 && st[0] < 0.99 && st[1] > 0.01 && st[1] < 0.99;
                if (inside) {
                    ASSERT_NE(pixel, 0) << c.name << ": hole at " << x << "," << y;
                }
                if (pixel == 0)
                    continue;
                ASSERT_EQ(pixel & 31, 31) << c.name << " at " << x << "," << y;
                double u = (c.uvs[0][0] + st[0] * (c.uvs[1][0] - c.uvs[0][0]) +
                            st[1] * (c.uvs[3][0] - c.uvs[0][0])) *
                           c.texWidth;
                double v = (c.uvs[0][1] + st[0] * (c.uvs[1][1] - c.uvs[0][1]) +
                            st[1] * (c.uvs[3][1] - c.uvs[0][1])) *
                           c.texHeight;
                auto near = [](double exact, uint32_t got, uint32_t side) {
                    auto wrap = [&](double value) {
                        int64_t texel = int64_t(std::floor(value));
                        return uint32_t(((texel % side) + side) % side);
                    };
                    return got == wrap(exact - kTolerance) || got == wrap(exact + kTolerance);
                };
                ASSERT_TRUE(near(u, pixel >> 11, c.texWidth))
                    << c.name << " at " << x << "," << y << ": texel x " << (pixel >> 11)
                    << ", exact " << u;
                ASSERT_TRUE(near(v, (pixel >> 5) & 63, c.texHeight))
                    << c.name << " at " << x << "," << y << ": texel y " << ((pixel >> 5) & 63)
                    << ", exact " << v;
                ++compared;
            }
        EXPECT_GT(compared, 20000u) << c.name;
    }
}

struct LightCase {
    const char* name;
    float lightX, lightZ; // place of the parallel point light
    float power;
    float expected; // intensity of the face
};

TEST(Render, FlatLightingOfAFaceTowardsAndAwayFromTheLight) {
    // Emissive 0.1, face grey 0.8, ambient 0.2, light 0.5, highlights 0.2.
    // Towards: 0.1 + 0.8 (0.2 + 0.5) + 0.5 * 0.2 = 0.76. Away: 0.1 + 0.8 * 0.2.
    // At 60 degrees: cosine 0.5, half-vector cosine 0.866, to the power given.
    const LightCase cases[] = {
        {"towards", 0, 0, 4, 0.76f},
        {"away", 0, 20, 4, 0.26f},
        {"sixty degrees, power 4", 10 * 0.8660254f, 10 - 10 * 0.5f, 4, 0.51625f},
        {"sixty degrees, power 16", 10 * 0.8660254f, 10 - 10 * 0.5f, 16, 0.4700f},
    };
    for (const LightCase& c : cases) {
        BufferTarget target(kWidth, kHeight);
        Stage stage(&target);
        AddAmbient(stage, 0.2f);
        IDirect3DRMLight* light = nullptr;
        IDirect3DRMFrame* lightFrame = nullptr;
        stage.rm->CreateLightRGB(D3DRMLIGHT_PARALLELPOINT, 0.5f, 0.5f, 0.5f, &light);
        stage.rm->CreateFrame(stage.scene, &lightFrame);
        lightFrame->SetPosition(stage.scene, c.lightX, 0, c.lightZ);
        lightFrame->AddLight(light);
        IDirect3DRMMaterial* material = nullptr;
        stage.rm->CreateMaterial(c.power, &material);
        material->SetEmissive(0.1f, 0.1f, 0.1f);
        material->SetSpecular(0.2f, 0.2f, 0.2f);
        // The mesh's frame sits at the square's centre: rays run from the light to it.
        IDirect3DRMFrame* frame = stage.AddMesh(Quad(0, 0, 0, 2), nullptr, material, 0.8f);
        frame->SetPosition(stage.scene, 0, 0, 10);
        stage.Draw();
        int rgb[3];
        target.Rgb(320, 240, rgb);
        EXPECT_NEAR(rgb[0] / 255.0, c.expected, 1.0 / 31) << c.name;
        EXPECT_NEAR(rgb[1] / 255.0, c.expected, 1.0 / 63) << c.name;
        EXPECT_NEAR(rgb[2] / 255.0, c.expected, 1.0 / 31) << c.name;
        light->Release();
        lightFrame->Release();
        material->Release();
    }
}

TEST(Render, BackPlaneCutsFarGeometry) {
    BufferTarget target(kWidth, kHeight);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    // A floor at y = -1 running from depth 2 to 100.
    MeshSpec floor;
    floor.positions = {-1, -1, 100, 1, -1, 100, 1, -1, 2, -1, -1, 2};
    floor.faces = {{0, 1, 2, 3}};
    stage.AddMesh(floor);
    stage.viewport->SetBack(40.0f);
    stage.Draw();
    // Depth z shows on row 240 + 480 / z: the cut at 40 lies on row 252.
    for (uint32_t row = 236; row < 300; ++row) {
        double centre = row + 0.5 - 240.0; // 480 / z
        bool covered = centre > 480.0 / 40.0 && centre < 480.0 / 2.0;
        if (std::fabs(centre - 12.0) < 1.0)
            continue; // the cut itself
        EXPECT_EQ(target.At(320, row) != 0, covered) << "row " << row;
    }
    stage.viewport->SetBack(200.0f);
    stage.Draw();
    EXPECT_NE(target.At(320, 246), 0); // depth 80 shows again
}

TEST(Render, GeometryThroughTheFrontPlaneIsClipped) {
    BufferTarget target(kWidth, kHeight);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    // A floor from behind the camera to depth 20.
    MeshSpec floor;
    floor.positions = {-1, -1, 20, 1, -1, 20, 1, -1, -5, -1, -1, -5};
    floor.faces = {{0, 1, 2, 3}};
    stage.AddMesh(floor);
    stage.Draw();
    // Rows from depth 20 (row 264) to the bottom are covered; above them nothing.
    for (uint32_t row = 0; row < kHeight; ++row) {
        if (row != 264) {
            EXPECT_EQ(target.At(320, row) != 0, row > 264) << "row " << row;
        }
    }
}

TEST(Render, TriangulatedSquareHasNoCracks) {
    BufferTarget target(kWidth, kHeight);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    // A 2x2 square of many small triangles whose inner corners sit off the grid.
    MeshSpec grid;
    const int n = 9;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            bool inner = i > 0 && i < n && j > 0 && j < n;
            float jitter = inner ? 0.37f * std::sin(float(i * 7 + j * 13)) / n : 0.0f;
            grid.positions.insert(grid.positions.end(),
                                  {-1 + 2.0f * i / n + jitter, 1 - 2.0f * j / n - jitter, 10});
        }
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            grid.faces.push_back({a, b, c});
            grid.faces.push_back({a, c, d});
        }
    stage.AddMesh(grid);
    stage.Draw();
    for (uint32_t y = kTop; y < kBottom; ++y)
        for (uint32_t x = kLeft; x < kRight; ++x)
            ASSERT_EQ(target.At(x, y), 0xFFFF) << "crack at " << x << "," << y;
}

// The faces a mesh made from `spec` draws.
uint32_t FacesDrawn(const MeshSpec& spec) {
    IDirect3DRM* rm = nullptr;
    Direct3DRMCreate(&rm);
    std::vector<uint8_t> bytes = WriteMesh(spec);
    D3DRMLOADMEMORY memory{bytes.data(), uint32_t(bytes.size())};
    IDirect3DRMMeshBuilder* builder = nullptr;
    IDirect3DRMMesh* mesh = nullptr;
    rm->CreateMeshBuilder(&builder);
    uint32_t faces = 0;
    if (builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr) >= 0 &&
        builder->CreateMesh(&mesh) >= 0) {
        faces = mesh->GetFaceCount();
        mesh->Release();
    }
    builder->Release();
    rm->Release();
    return faces;
}

MeshSpec Polygon(std::vector<float> corners, std::vector<float> uvs) {
    MeshSpec spec;
    spec.positions = std::move(corners);
    spec.uvs = std::move(uvs);
    spec.faces.push_back({});
    for (uint32_t i = 0; i < spec.positions.size() / 3; ++i)
        spec.faces.back().push_back(i);
    return spec;
}

TEST(Render, OnlyFlatConvexFacesWithTexturesAlongTheirPlaneAreDrawnWhole) {
    const std::vector<float> square = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    const std::vector<float> squareUvs = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<float> ring, ringUvs, longRing, longRingUvs;
    for (int i = 0; i < 8; ++i) { // clockwise seen from -z, as the square
        float angle = -2.0f * float(M_PI) * float(i) / 8.0f;
        ring.insert(ring.end(), {std::cos(angle), std::sin(angle), 0});
        ringUvs.insert(ringUvs.end(),
                       {0.5f + 0.5f * std::cos(angle), 0.5f - 0.5f * std::sin(angle)});
    }
    for (int i = 0; i < 9; ++i) {
        float angle = -2.0f * float(M_PI) * float(i) / 9.0f;
        longRing.insert(longRing.end(), {std::cos(angle), std::sin(angle), 0});
        longRingUvs.insert(longRingUvs.end(), {0.5f, 0.5f});
    }
    std::vector<float> lifted = square, dart = square, trapezoidUvs = squareUvs;
    lifted[11] = 0.1f; // one corner out of the plane
    dart[6] = 0.2f;    // the third corner pushed inside: concave
    dart[7] = 0.2f;
    trapezoidUvs[4] = trapezoidUvs[5] = 0.6f; // coordinates that bend across the face
    struct Case {
        const char* name;
        MeshSpec spec;
        uint32_t faces;
    } cases[] = {
        {"flat square", Polygon(square, squareUvs), 1},
        {"flat square without coordinates", Polygon(square, {}), 1},
        {"square turned in space", Polygon(square, squareUvs), 1},
        {"eight corners", Polygon(ring, ringUvs), 1},
        {"nine corners", Polygon(longRing, longRingUvs), 7},
        {"a corner out of the plane", Polygon(lifted, squareUvs), 2},
        {"concave", Polygon(dart, squareUvs), 2},
        {"coordinates not along the plane", Polygon(square, trapezoidUvs), 2},
        {"cube", Cube(2), 6},
    };
    const float axis[3] = {0.3f, 1.0f, -0.4f};
    TurnMesh(cases[2].spec, axis, 0.7f);
    for (const Case& c : cases)
        EXPECT_EQ(FacesDrawn(c.spec), c.faces) << c.name;
}

// A turned, textured, lit cube drawn from its square faces and from the same
// squares cut into triangles: the same pixels, apart from the odd pixel whose
// texel lies on a boundary and falls the other way by rounding.
TEST(Render, FacesDrawnWholeLookAsTheirTriangles) {
    MeshSpec whole = Cube(2);
    const float axis[3] = {1.0f, 0.8f, 0.3f};
    TurnMesh(whole, axis, 0.6f);
    MeshSpec cut = whole;
    cut.faces.clear();
    for (const auto& face : whole.faces) {
        cut.faces.push_back({face[0], face[1], face[2]});
        cut.faces.push_back({face[0], face[2], face[3]});
    }
    std::vector<uint16_t> pictures[2];
    for (int i = 0; i < 2; ++i) {
        BufferTarget target(kWidth, kHeight);
        Stage stage(&target);
        AddAmbient(stage, 0.3f);
        IDirect3DRMLight* light = nullptr;
        stage.rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.7f, 0.7f, 0.7f, &light);
        stage.camera->AddLight(light); // shining along the view
        light->Release();
        IDirect3DRMTexture* texture = MakeTexture(stage.rm, 64, 64, [](uint32_t x, uint32_t y) {
            return uint16_t(((x / 8 + y / 8) % 2 ? 0xF800 : 0x001F) | (x * 63 / 64) << 5);
        });
        IDirect3DRMFrame* frame = stage.AddMesh(i ? cut : whole, texture);
        texture->Release();
        frame->SetPosition(stage.scene, 0.3f, -0.2f, 6);
        stage.Draw();
        pictures[i] = target.pixels;
    }
    size_t covered = 0, differing = 0;
    for (size_t p = 0; p < pictures[0].size(); ++p) {
        ASSERT_EQ(pictures[0][p] != 0, pictures[1][p] != 0)
            << "pixel " << p % kWidth << "," << p / kWidth;
        covered += pictures[0][p] != 0;
        differing += pictures[0][p] != pictures[1][p];
    }
    EXPECT_GT(covered, 40000u);
    EXPECT_LE(differing, covered / 1000) << differing << " of " << covered;
}

// The target's picture after drawing a square at (x, y), on a fresh stage.
std::vector<uint16_t> FreshPicture(float x, float y) {
    BufferTarget target(kWidth, kHeight, false, 0x5A5A);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    stage.AddMesh(Quad(x, y, 10, 2));
    stage.Draw();
    return target.pixels;
}

// Update copies only what changed since the last one once the target holds
// the whole picture; a failed lock makes the next copy whole again.
TEST(Render, UpdateKeepsTheTargetEqualToThePicture) {
    BufferTarget target(kWidth, kHeight, false, 0x5A5A);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    IDirect3DRMFrame* frame = stage.AddMesh(Quad(0, 0, 0, 2));
    const float places[][2] = {{0, 0}, {3, 2}, {3.5f, 2}, {-4, -3}, {40, 0}, {-1, 1}};
    for (const auto& place : places) {
        frame->SetPosition(stage.scene, place[0], place[1], 10);
        stage.Draw();
        ASSERT_EQ(target.pixels, FreshPicture(place[0], place[1]))
            << "square at " << place[0] << "," << place[1];
    }
    // Nothing changed far from the square: a mark there stays.
    target.pixels[5 * kWidth + 5] = 0x1234;
    stage.Draw();
    EXPECT_EQ(target.At(5, 5), 0x1234);
    // A failed lock: that update fails, the next one copies everything.
    target.failLocks = 1;
    frame->SetPosition(stage.scene, 2, 0, 10);
    stage.viewport->Clear();
    stage.viewport->Render(stage.scene);
    EXPECT_LT(stage.device->Update(), 0);
    EXPECT_EQ(stage.device->Update(), D3DRM_OK);
    EXPECT_EQ(target.pixels, FreshPicture(2, 0));
}

TEST(Render, CameraMoveShowsAtTheNextRender) {
    BufferTarget target(kWidth, kHeight);
    Stage stage(&target);
    AddAmbient(stage, 1.0f);
    stage.AddMesh(Quad(0, 0, 10, 2));
    stage.camera->SetPosition(stage.scene, 0, 0, -10); // twice as far: 48 pixels wide
    stage.Draw();
    EXPECT_EQ(target.At(320 - 24, 240), 0xFFFF);
    EXPECT_EQ(target.At(320 - 25, 240), 0);
}

} // namespace
