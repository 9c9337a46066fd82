// The loops' volumes in hundredths of a decibel, 0 the recorded level: the
// same on every platform the saver plays on.
#pragma once
#include <cstdint>

// The drone starts at its recorded level, as the camera starts nearest; the
// rumble stays quieter throughout.
constexpr int32_t kDroneStartVolume = 0, kRumbleVolume = -200;
