#include "depth_counter.h"

#include "camera_path.h"

int32_t depthStep = 0;
int32_t depthFalling = 0;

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

int32_t DroneVolume(int32_t step) {
    return kDroneVolumePerStep * step;
}
