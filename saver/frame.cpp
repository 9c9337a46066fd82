// The frame step: compose, flip, advance the depth counter, wait out 35 ms.
#include "saver.h"

#include "display/display.h"
#include "display/fire.h"
#include "scene/scene.h"
#include "sound/sound.h"

#include <mmsystem.h>

namespace {

const DWORD kFramePeriodMs = 35;

} // namespace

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
