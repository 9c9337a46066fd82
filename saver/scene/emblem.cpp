// The emblem scene: the textured emblem spinning about its tilted axis, its
// two lights and material, and the camera's starting place, built once into
// the empty scene that InitScene made.
#include "display/display.h"
#include "emblem_scene.h"
#include "release.h"
#include "resources/resource.h"
#include "scene.h"

// The picture and texture stay with the mesh for as long as it is shown and
// are given back with the scene (ReleaseEmblemScene).
IDirectDrawSurface* emblemPicture = nullptr;
IDirect3DRMTexture* emblemTexture = nullptr;
// Not a reference of ours: sceneFrame holds the frame.
IDirect3DRMFrame* emblemFrame = nullptr;

namespace {

// The objects the build holds only while it runs.
struct EmblemBuild {
    IDirect3DRMMeshBuilder* emblemBuilder = nullptr;
    IDirect3DRMMesh* emblemMesh = nullptr;
    IDirect3DRMFrame* emblemFrame = nullptr;
    IDirect3DRMFrame* lightFrame = nullptr;
    IDirect3DRMLight* emblemLight = nullptr;
    IDirect3DRMLight* ambientLight = nullptr;
    IDirect3DRMMaterial* emblemMaterial = nullptr;
};

void GiveBackBuild(EmblemBuild& b) {
    ReleaseObject(b.emblemFrame);
    ReleaseObject(b.lightFrame);
    ReleaseObject(b.emblemBuilder);
    ReleaseObject(b.emblemMesh);
    ReleaseObject(b.emblemLight);
    ReleaseObject(b.ambientLight);
    ReleaseObject(b.emblemMaterial);
}

// The mesh, its frame, the camera, the lights and the material; the first
// failing call ends the build.
bool MakeEmblemObjects(EmblemBuild& b, IDirect3DRM* rm, IDirect3DRMFrame* sceneFrame,
                       IDirect3DRMFrame* cameraFrame) {
    D3DRMLOADRESOURCE mesh = {nullptr, MAKEINTRESOURCEA(IDR_EMBLEM_MESH), "xfile"};
    return rm->CreateMeshBuilder(&b.emblemBuilder) >= 0 &&
           b.emblemBuilder->Load(&mesh, nullptr, D3DRMLOAD_FROMRESOURCE, nullptr, nullptr) >= 0 &&
           rm->CreateFrame(sceneFrame, &b.emblemFrame) >= 0 &&
           cameraFrame->SetPosition(sceneFrame, kCameraStart.x, kCameraStart.y, kCameraStart.z) >=
               0 &&
           rm->CreateFrame(sceneFrame, &b.lightFrame) >= 0 &&
           b.lightFrame->SetPosition(sceneFrame, kEmblemLightPosition.x, kEmblemLightPosition.y,
                                     kEmblemLightPosition.z) >= 0 &&
           rm->CreateLightRGB(D3DRMLIGHT_PARALLELPOINT, kEmblemLightLevel, kEmblemLightLevel,
                              kEmblemLightLevel, &b.emblemLight) >= 0 &&
           b.lightFrame->AddLight(b.emblemLight) >= 0 &&
           rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, kAmbientLightLevel, kAmbientLightLevel,
                              kAmbientLightLevel, &b.ambientLight) >= 0 &&
           sceneFrame->AddLight(b.ambientLight) >= 0 &&
           rm->CreateMaterial(kEmblemMaterialPower, &b.emblemMaterial) >= 0;
}

// Texture from picture 109. A missing picture leaves the emblem untextured.
void MakeEmblemTexture(IDirect3DRM* rm) {
    emblemPicture = LoadBitmapSurface(ddraw, MAKEINTRESOURCEA(IDB_EMBLEM), 0, 0);
    if (!emblemPicture)
        return;
    if (rm->CreateTextureFromSurface(emblemPicture, &emblemTexture) < 0) {
        emblemTexture = nullptr;
        return;
    }
    emblemTexture->SetColors(kEmblemTextureColours);
}

// The looks and the visible mesh. Results are not tested: what one call
// leaves unmade, the calls that need it skip.
void DressEmblem(EmblemBuild& b, IDirect3DRM* rm) {
    b.emblemMaterial->SetEmissive(kEmblemEmissiveLevel, kEmblemEmissiveLevel, kEmblemEmissiveLevel);
    MakeEmblemTexture(rm);
    b.emblemBuilder->SetQuality(D3DRMRENDER_FLAT);
    if (emblemTexture)
        b.emblemBuilder->SetTexture(emblemTexture);
    b.emblemBuilder->SetMaterial(b.emblemMaterial);
    b.emblemBuilder->SetColorRGB(kEmblemFaceLevel, kEmblemFaceLevel, kEmblemFaceLevel);
    if (b.emblemBuilder->CreateMesh(&b.emblemMesh) < 0)
        b.emblemMesh = nullptr;
    if (b.emblemMesh)
        b.emblemFrame->AddVisual(b.emblemMesh);
}

} // namespace

// BuildEmblemScene - fills the scene of InitScene. False when the mesh, a
// frame, a light, the material or the spin cannot be made; what it made is
// then given back (frames already in the scene go with sceneFrame).
bool BuildEmblemScene(IDirect3DRM* rm, IDirect3DRMFrame* sceneFrame,
                      IDirect3DRMFrame* cameraFrame) {
    EmblemBuild b;
    if (!MakeEmblemObjects(b, rm, sceneFrame, cameraFrame)) {
        GiveBackBuild(b);
        return false;
    }
    DressEmblem(b, rm);
    if (b.emblemFrame->SetRotation(sceneFrame, kEmblemSpinAxis.x, kEmblemSpinAxis.y,
                                   kEmblemSpinAxis.z, kEmblemSpinAngle) < 0) {
        GiveBackBuild(b);
        ReleaseEmblemScene();
        return false;
    }
    emblemFrame = b.emblemFrame;
    GiveBackBuild(b);
    return true;
}

// ReleaseEmblemScene - gives back the texture and its picture; called by
// ReleaseScene, before the display goes.
void ReleaseEmblemScene() {
    emblemFrame = nullptr;
    ReleaseObject(emblemTexture);
    ReleaseObject(emblemPicture);
}
