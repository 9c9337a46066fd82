// The Linux program's frame step run in-process, without a display (its
// ShowFrame then shows nothing): the fire, the depth counter and the random
// sequence start afresh in every test.
#pragma once
#include "assets.h"
#include "depth_counter.h"
#include "fire.h"
#include "frame.h"
#include "scene.h"
#include "scene_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

inline void StartFrames(unsigned seed) {
    std::fill(std::begin(fireField), std::end(fireField), 0);
    SeedFireRandom(seed);
    depthStep = 0;
    depthFalling = 0;
}

inline std::vector<uint16_t> TakeFrame() {
    return std::vector<uint16_t>(std::begin(framePixels), std::end(framePixels));
}

// The corridor picture as the program embeds it.
inline std::vector<uint16_t> EmbeddedCorridor() {
    const Picture565 picture = ReadPicture565(corridorPixels, corridorPixelsEnd);
    return std::vector<uint16_t>(picture.pixels,
                                 picture.pixels + size_t(picture.width) * picture.height);
}

class ComposedFrames : public ::testing::Test {
  protected:
    void TearDown() override { ReleaseFrame(); }
};
