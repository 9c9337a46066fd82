// The emblem scene's build, shared by the saver and the preview generator:
// the textured emblem spinning about its tilted axis, its two lights and
// material, and the camera at the start of its path.
#include "emblem_scene.h"
#include "release.h"

// Objects made before a failing call stay in b, so the caller gives them back with
// GiveBackEmblemBuild whether this returns true or false.
bool StartEmblemBuild(EmblemBuild& b, IDirect3DRM* engine, IDirect3DRMFrame* root,
                      IDirect3DRMFrame* camera, void* meshSource, D3DRMLOADOPTIONS meshOptions) {
    // At step 0 this is (0, 1, -12): one unit above the root's origin and twelve in front of it.
    const D3DVECTOR start = CameraPosition(kNearestDepthStep);
    // The && chain stops at the first call that fails; later fields stay null.
    if (!(engine->CreateMeshBuilder(&b.emblemBuilder) >= 0 &&
          b.emblemBuilder->Load(meshSource, nullptr, meshOptions, nullptr, nullptr) >= 0 &&
          engine->CreateFrame(root, &b.emblemFrame) >= 0 &&
          camera->SetPosition(root, start.x, start.y, start.z) >= 0 &&
          engine->CreateFrame(root, &b.lightFrame) >= 0 &&
          b.lightFrame->SetPosition(root, kEmblemLightPosition.x, kEmblemLightPosition.y,
                                    kEmblemLightPosition.z) >= 0 &&
          engine->CreateLightRGB(D3DRMLIGHT_PARALLELPOINT, kEmblemLightLevel, kEmblemLightLevel,
                                 kEmblemLightLevel, &b.emblemLight) >= 0 &&
          b.lightFrame->AddLight(b.emblemLight) >= 0 &&
          engine->CreateLightRGB(D3DRMLIGHT_AMBIENT, kAmbientLightLevel, kAmbientLightLevel,
                                 kAmbientLightLevel, &b.ambientLight) >= 0 &&
          root->AddLight(b.ambientLight) >= 0 &&
          engine->CreateMaterial(kEmblemMaterialPower, &b.emblemMaterial) >= 0))
        return false;
    // Reached only once the material exists; its result is not checked.
    b.emblemMaterial->SetEmissive(kEmblemEmissiveLevel, kEmblemEmissiveLevel, kEmblemEmissiveLevel);
    return true;
}

// Needs a StartEmblemBuild that returned true: the builder, material and emblem frame are used
// unchecked.
bool FinishEmblemBuild(EmblemBuild& b, IDirect3DRMFrame* root, IDirect3DRMTexture* texture) {
    if (texture)
        texture->SetColors(kEmblemTextureColours);
    // The looks go onto the builder before CreateMesh makes the mesh from it.
    b.emblemBuilder->SetQuality(D3DRMRENDER_FLAT);
    if (texture)
        b.emblemBuilder->SetTexture(texture);
    b.emblemBuilder->SetMaterial(b.emblemMaterial);
    b.emblemBuilder->SetColorRGB(kEmblemFaceLevel, kEmblemFaceLevel, kEmblemFaceLevel);
    // A failed mesh is nulled, so it is neither added nor released.
    if (b.emblemBuilder->CreateMesh(&b.emblemMesh) < 0)
        b.emblemMesh = nullptr;
    if (b.emblemMesh)
        b.emblemFrame->AddVisual(b.emblemMesh);
    return b.emblemFrame->SetRotation(root, kEmblemSpinAxis.x, kEmblemSpinAxis.y, kEmblemSpinAxis.z,
                                      kEmblemSpinAngle) >= 0;
}

// Works on a build stopped at any step, because ReleaseObject skips null fields. Each field ends
// null.
void GiveBackEmblemBuild(EmblemBuild& b) {
    ReleaseObject(b.emblemFrame);
    ReleaseObject(b.lightFrame);
    ReleaseObject(b.emblemBuilder);
    ReleaseObject(b.emblemMesh);
    ReleaseObject(b.emblemLight);
    ReleaseObject(b.ambientLight);
    ReleaseObject(b.emblemMaterial);
}
