/*
 * Gives the engine a device that renders into renderPixels: Lock hands out the whole screen-sized
 * array as packed 565, and Unlock has nothing to release.
 */
#include "scene_device.h"

#include "scene.h"
#include "stage.h"

uint16_t renderPixels[kScreenWidth * kScreenHeight];

namespace {

class RenderTarget : public RMRenderTarget {
  public:
    bool Lock(RMPixels* out) override {
        *out = Packed565(renderPixels, kScreenWidth, kScreenHeight);
        return true;
    }
    void Unlock() override {}
};

RenderTarget renderTarget;

} // namespace

bool MakeSceneDevice() {
    return rm->CreateDeviceFromTarget(&renderTarget, &rmDevice) >= 0;
}
