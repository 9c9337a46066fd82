// The emblem scene from the saver's own resources: mesh 106 and picture 109,
// built into the empty scene that InitScene made.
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

// Texture from picture 109. A missing picture leaves the emblem untextured.
void MakeEmblemTexture(IDirect3DRM* engine) {
    emblemPicture = LoadBitmapSurface(ddraw, MAKEINTRESOURCEA(IDB_EMBLEM), 0, 0);
    if (!emblemPicture)
        return;
    if (engine->CreateTextureFromSurface(emblemPicture, &emblemTexture) < 0)
        emblemTexture = nullptr;
}

} // namespace

// BuildEmblemScene - fills the scene of InitScene. False when the mesh, a
// frame, a light, the material or the spin cannot be made; what it made is
// then given back (frames already in the scene go with its root).
bool BuildEmblemScene(IDirect3DRM* engine, IDirect3DRMFrame* root, IDirect3DRMFrame* camera) {
    D3DRMLOADRESOURCE mesh = {nullptr, MAKEINTRESOURCEA(IDR_EMBLEM_MESH), "xfile"};
    EmblemBuild b;
    if (!StartEmblemBuild(b, engine, root, camera, &mesh, D3DRMLOAD_FROMRESOURCE)) {
        GiveBackEmblemBuild(b);
        return false;
    }
    MakeEmblemTexture(engine);
    if (!FinishEmblemBuild(b, root, emblemTexture)) {
        GiveBackEmblemBuild(b);
        ReleaseEmblemScene();
        return false;
    }
    emblemFrame = b.emblemFrame;
    GiveBackEmblemBuild(b);
    return true;
}

// ReleaseEmblemScene - gives back the texture and its picture; called by
// ReleaseScene, before the display goes.
void ReleaseEmblemScene() {
    emblemFrame = nullptr;
    ReleaseObject(emblemTexture);
    ReleaseObject(emblemPicture);
}
