// The saver's emblem scene set up natively, from the asset files instead of
// the program's resources: the engine's stage on a picture in memory and the
// saver's own emblem build. The preview generator renders its still with it;
// the tests' extent writer renders the emblem's spin.
#pragma once
#include "rmengine/rm.h"
#include "screen.h"

#include <string>
#include <vector>

// A screen-sized 565 picture in memory as the device's target, cleared as the
// saver's render surface is.
class FrameTarget : public RMRenderTarget {
  public:
    bool Lock(RMPixels* out) override;
    void Unlock() override {}
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kScreenWidth) * kScreenHeight);
};

// Everything the scene is made of, given back at its end; the device's
// target outlives it.
struct EmblemStage {
    IDirect3DRM* engine = nullptr;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMFrame* root = nullptr;
    IDirect3DRMFrame* camera = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
    EmblemStage() = default;
    EmblemStage(const EmblemStage&) = delete;
    EmblemStage& operator=(const EmblemStage&) = delete;
    ~EmblemStage();
};

// SetUpEmblemStage - the engine, a device on target, the frames and viewport
// as InitScene makes them, and the emblem built from dir's emblem.x and
// emblem.bmp, the camera at the start of its path. A picture that does not
// decode fails the set-up instead of leaving the emblem untextured.
bool SetUpEmblemStage(const std::string& dir, FrameTarget* target, EmblemStage& stage);

// RenderEmblemStage - the scene as it stands into the target, as the saver's
// render does after its Move.
bool RenderEmblemStage(EmblemStage& stage);
