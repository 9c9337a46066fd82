// The emblem scene from the files the program embeds: the mesh and the
// emblem's picture, already in 565 as the saver's surface holds it, built
// into the empty scene that InitScene made.
#include "assets.h"
#include "emblem_scene.h"
#include "release.h"
#include "scene.h"
#include "stage.h"

// As in the saver: the texture stays with the mesh while it is shown, and
// the scene holds the emblem's frame.
IDirect3DRMTexture* emblemTexture = nullptr;
IDirect3DRMFrame* emblemFrame = nullptr;

namespace {

// A picture that does not read leaves the emblem untextured, as a missing
// picture resource does in the saver.
void MakeEmblemTexture(IDirect3DRM* engine) {
    const Picture565 picture = ReadPicture565(emblemPixels, emblemPixelsEnd);
    if (!picture.pixels)
        return;
    if (engine->CreateTextureFromPixels(Packed565(picture.pixels, picture.width, picture.height),
                                        &emblemTexture) < 0)
        emblemTexture = nullptr;
}

} // namespace

bool BuildEmblemScene(IDirect3DRM* engine, IDirect3DRMFrame* root, IDirect3DRMFrame* camera) {
    D3DRMLOADMEMORY mesh{emblemMesh, uint32_t(emblemMeshEnd - emblemMesh)};
    EmblemBuild b;
    if (!StartEmblemBuild(b, engine, root, camera, &mesh, D3DRMLOAD_FROMMEMORY)) {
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

void ReleaseEmblemScene() {
    emblemFrame = nullptr;
    ReleaseObject(emblemTexture);
}
