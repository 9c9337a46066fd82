#include "frame.h"

#include "assets.h"
#include "depth_counter.h"
#include "fire.h"
#include "scene.h"
#include "scene_device.h"
#include "sound/sound.h"
#include "x11_display.h"

#include <algorithm>

uint16_t framePixels[kScreenWidth * kScreenHeight];

namespace {

// CopyPicture - without a whole corridor picture the frame keeps what the
// last one left, as the saver's back buffer does.
void CopyPicture() {
    const Picture565 picture = ReadPicture565(corridorPixels, corridorPixelsEnd);
    if (picture.width == kScreenWidth && picture.height == kScreenHeight)
        std::copy(picture.pixels, picture.pixels + kScreenWidth * kScreenHeight, framePixels);
}

// OverlayRender - black render pixels leave the picture and the flames
// beneath visible, as the saver's keyed copy does.
void OverlayRender() {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
        if (renderPixels[i] != 0)
            framePixels[i] = renderPixels[i];
}

} // namespace

bool InitFrame() {
    return InitScene();
}

// DrawFire - the fire's drawing into the frame, its pixels 565 with a 6-bit
// green field.
void DrawFire() {
    FillFireRamp();
    const FireTarget target{framePixels, kScreenWidth, FireGlowShift(0x07E0)};
    for (signed char channel = 0; channel < kFireChannels; ++channel) {
        StepFire(channel);
        DrawFireChannel(channel, target);
    }
}

// ComposeFrame - the saver's frame step without its wait: picture, flames,
// emblem, show, volume, counter, camera.
void ComposeFrame() {
    CopyPicture();
    DrawFire();
    if (sceneReady && RenderScene())
        OverlayRender();
    ShowFrame();
    SetDroneVolume(DroneVolume(depthStep));
    AdvanceDepthStep();
    if (sceneReady)
        PlaceCamera(depthStep);
}

void ReleaseFrame() {
    ReleaseScene();
}
