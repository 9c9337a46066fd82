// The depth counter that drives the camera and the drone: one step a frame
// between the nearest and the farthest step of the camera's path and back.
// Both programs' frame steps run it; the state is theirs to read.
#pragma once
#include <cstdint>

extern int32_t depthStep;    // drives camera and drone: camera_path.h
extern int32_t depthFalling; // 0 counting up, 1 counting down

void AdvanceDepthStep();
// DroneVolume - the drone's volume at a step, in hundredths of a decibel.
int32_t DroneVolume(int32_t step);
