// The emblem scene without the platform: the build of the emblem, its
// lights, material and spin, with the camera at the start of its path. The
// saver builds its scene with it from its resources; the preview generator
// renders its still with it from the asset files, so the two cannot drift
// apart.
#pragma once
#include "camera_path.h"
#include "rmengine/rm.h"

// The spin: radians a time step about a tilted axis, given in the scene's
// coordinates.
constexpr D3DVECTOR kEmblemSpinAxis = {1.0f, -0.5f, 0.5f};
constexpr D3DVALUE kEmblemSpinAngle = 0.07f;

// A parallel-point light in front of the emblem and a strong ambient, so the
// texture reads at every angle of the spin.
constexpr D3DVECTOR kEmblemLightPosition = {0.0f, 0.0f, -10.0f};
constexpr D3DVALUE kEmblemLightLevel = 0.6f;
constexpr D3DVALUE kAmbientLightLevel = 0.7f;

// The emblem's material (its highlight stays the engine's default white) and
// the grey its texture is modulated with.
constexpr D3DVALUE kEmblemMaterialPower = 5.0f;
constexpr D3DVALUE kEmblemEmissiveLevel = 0.3f;
constexpr D3DVALUE kEmblemFaceLevel = 0.8f;
constexpr uint32_t kEmblemTextureColours = 256;

// The objects a build holds while it runs; each is given back at its end,
// the scene graph keeping what stays in use.
struct EmblemBuild {
    IDirect3DRMMeshBuilder* emblemBuilder = nullptr;
    IDirect3DRMMesh* emblemMesh = nullptr;
    IDirect3DRMFrame* emblemFrame = nullptr;
    IDirect3DRMFrame* lightFrame = nullptr;
    IDirect3DRMLight* emblemLight = nullptr;
    IDirect3DRMLight* ambientLight = nullptr;
    IDirect3DRMMaterial* emblemMaterial = nullptr;
};

// The build runs in two halves around the texture, which the caller makes
// from its own picture in between, so that its platform calls keep their
// place after the mesh's.
//
// StartEmblemBuild - the mesh loaded from meshSource as Load reads it with
// meshOptions (a program resource or bytes in memory), the emblem's frame,
// the camera at its start, the lights and the material. False at the first
// call that fails.
bool StartEmblemBuild(EmblemBuild& b, IDirect3DRM* engine, IDirect3DRMFrame* root,
                      IDirect3DRMFrame* camera, void* meshSource, D3DRMLOADOPTIONS meshOptions);
// FinishEmblemBuild - the texture (null: the emblem stays untextured), the
// builder's looks, the visible mesh and the spin. Only a failed spin gives
// false: what another call leaves unmade, the calls that need it skip.
bool FinishEmblemBuild(EmblemBuild& b, IDirect3DRMFrame* root, IDirect3DRMTexture* texture);
void GiveBackEmblemBuild(EmblemBuild& b);
