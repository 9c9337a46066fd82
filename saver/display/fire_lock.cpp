// DrawFire: the fire's one contact with DirectDraw, a lock of the back buffer
// held over all three channels.
#include "fire.h"

#include "display.h"

// DrawFire - when the lock fails the frame shows no flames, but the channels
// still step: the fire burns on at its usual pace while unseen and the random
// sequence advances as in every frame.
void DrawFire() {
    FillFireRamp();
    // A failed lock clears the description it was given, and the next frame
    // step takes the size of its copies from there: keep the last good one.
    const DDSURFACEDESC lastLocked = surfaceDesc;
    bool locked = backBuffer->Lock(NULL, &surfaceDesc, DDLOCK_WAIT, NULL) == DD_OK;
    if (!locked)
        surfaceDesc = lastLocked;
    FireTarget target = {};
    if (locked) {
        target.pixels = static_cast<std::uint16_t*>(surfaceDesc.lpSurface);
        target.pitch = surfaceDesc.lPitch / 2;
        target.glowShift = FireGlowShift(surfaceDesc.ddpfPixelFormat.dwGBitMask);
    }
    for (signed char channel = 0; channel < kFireChannels; ++channel) {
        StepFire(channel);
        if (locked)
            DrawFireChannel(channel, target);
    }
    if (locked)
        backBuffer->Unlock(NULL);
}
