// The frame step: compose, flip, advance the depth counter, wait out 35 ms.
#include "saver.h"

#include "display/display.h"
#include "display/fire.h"
#include "scene/camera_path.h"
#include "scene/scene.h"
#include "sound/sound.h"

#include <mmsystem.h>

LONG depthStep = 0;
LONG depthFalling = 0;

namespace {

const DWORD kFramePeriodMs = 35;

} // namespace

// The counter runs along the camera's path and back: it turns on the step that
// reaches an end, so each end occurs once per cycle.
void AdvanceDepthStep() {
    if (depthFalling == 0) {
        ++depthStep;
        if (depthStep >= kFarthestDepthStep)
            depthFalling = 1 - depthFalling;
    } else {
        --depthStep;
        if (depthStep <= kNearestDepthStep)
            depthFalling = 1 - depthFalling;
    }
}

LONG DroneVolume(LONG step) {
    return kDroneVolumePerStep * step;
}

// Unsigned difference: the clock wrapping at 2^32 neither lengthens nor
// shortens the wait.
bool FramePeriodElapsed(DWORD start, DWORD now) {
    return now - start >= kFramePeriodMs;
}

// ComposeFrame - the frame step without its wait: picture, flames, emblem,
// flip, volume, counter, camera.
void ComposeFrame() {
    // Read before DrawFire's lock rewrites surfaceDesc.
    RECT source = GetLastDescribedRect();
    CopyPicture(&source);
    DrawFire();
    if (sceneReady && RenderScene())
        OverlayRender(&source);
    ShowFrame();
    SetDroneVolume(DroneVolume(depthStep));
    AdvanceDepthStep();
    if (sceneReady)
        PlaceCamera(depthStep);
}

// The period counts from before the drawing, so drawing time is part of it.
void RenderFrame() {
    DWORD start = timeGetTime();
    ComposeFrame();
    while (!FramePeriodElapsed(start, timeGetTime())) {
    }
}
