// The same scenes drawn by an independent renderer: Mesa's off-screen
// OpenGL, with the engine's camera, projection and flat lighting.
#pragma once
#include <GL/osmesa.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace enginetest {

struct ReferenceScene {
    uint32_t width = 640, height = 480;
    float front = 1.0f, back = 1000.0f, field = 0.5f;
    // Camera space: x right, y up, z away from the camera at the origin.
    std::vector<float> positions;             // x, y, z per vertex
    std::vector<float> uvs;                   // u, v per vertex, or empty
    std::vector<std::vector<uint32_t>> faces; // corners clockwise seen from the front
    float colour = 1.0f;                      // grey of every face
    float emissive = 0.0f, ambient = 0.0f, light = 0.0f;
    float toward[3] = {0, 0, -1};        // towards the parallel light, camera space
    float specular = 0.0f, power = 0.0f; // the material's highlight and its power
    // Lit once per face at its centre, seen from the camera there, as the
    // engine's flat light is; otherwise per triangle at its last corner.
    bool lightAtCentres = false;
    std::vector<float> faceNormals;    // x, y, z per face, camera space; or from its corners
    const uint16_t* texture = nullptr; // 565 texels, or none
    uint32_t textureWidth = 0, textureHeight = 0;
};

class MesaRenderer {
  public:
    explicit MesaRenderer(const ReferenceScene& scene);
    ~MesaRenderer();
    bool Ready() const { return context != nullptr; }
    // With a shift, the picture is drawn that many pixels right and down.
    void Render(float shiftX = 0.0f, float shiftY = 0.0f);
    // Red, green, blue and alpha of pixel (x, y), row 0 at the top.
    const uint8_t* At(uint32_t x, uint32_t y) const {
        return &pixels[(size_t(scene.height - 1 - y) * scene.width + x) * 4];
    }

  private:
    ReferenceScene scene;
    OSMesaContext context = nullptr;
    std::vector<uint8_t> pixels;
    std::vector<float> vertices, normals, coords, colours;
    unsigned texture = 0;

    void SetProjection(float shiftX, float shiftY);
    void LightAtCentres();
};

} // namespace enginetest
