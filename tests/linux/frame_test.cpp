// The Linux program's frame as the Windows picture tests expect the saver's
// screen: the corridor picture outside the flames and the emblem's extent,
// the flames in their colours within their rectangles, the emblem within its
// extent with black transparent, the depth counter driving the camera.
#include "composed_frames.h"

#include "camera_path.h"
#include "flame_colour.h"

#include <cstdio>

namespace {

constexpr unsigned kSeed = 7;
constexpr int kWarmFrames = 60; // the flames stand high after about two seconds

ScreenRect ReadEmblemExtent() {
    ScreenRect extent = {0, 0, -1, -1};
    std::FILE* file = std::fopen(KELTO_EMBLEM_EXTENT, "r");
    if (file) {
        if (std::fscanf(file, " { \"nearest\" : [ %d , %d , %d , %d ]", &extent.left, &extent.top,
                        &extent.right, &extent.bottom) != 4)
            extent = {0, 0, -1, -1};
        std::fclose(file);
    }
    return extent;
}

bool Inside(const ScreenRect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int FlameAt(int x, int y) {
    for (int flame = 0; flame < kFlames; ++flame)
        if (Inside(FlameRectangle(flame), x, y))
            return flame;
    return -1;
}

// What a flame's cell may leave on a picture pixel: the pixel itself (cold),
// the pixel with the flame's glow added (warm), a ramp colour (hot).
bool IsFlamePixel(int flame, uint16_t picture, uint16_t pixel) {
    if (pixel == picture)
        return true;
    for (int heat = kColdLimit + 1; heat <= kGlowLimit; ++heat)
        if (pixel == uint16_t(picture + FlameGlow(FlameChannel(flame), heat, 0)))
            return true;
    for (int heat = kGlowLimit + 1; heat < 256; ++heat)
        if (pixel == FlameColour(heat))
            return true;
    return false;
}

using LinuxFrame = ComposedFrames;

// Without the scene: the flames alone over the picture.
TEST_F(LinuxFrame, FlamesBurnInTheirRectanglesInTheirColours) {
    StartFrames(kSeed);
    for (int frame = 0; frame < kWarmFrames; ++frame)
        ComposeFrame();
    const std::vector<uint16_t> corridor = EmbeddedCorridor();
    ASSERT_EQ(corridor.size(), std::size(framePixels));
    int outside = 0, strange = 0;
    int hot[kFlames] = {};
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = size_t(y) * kScreenWidth + size_t(x);
            const int flame = FlameAt(x, y);
            if (flame < 0) {
                outside += framePixels[i] != corridor[i];
                continue;
            }
            strange += !IsFlamePixel(flame, corridor[i], framePixels[i]);
            hot[flame] += framePixels[i] == FlameColour(kGlowLimit + 1);
        }
    EXPECT_EQ(outside, 0) << "pixels changed outside the flames";
    EXPECT_EQ(strange, 0) << "flame pixels in no flame colour";
    for (int flame = 0; flame < kFlames; ++flame)
        EXPECT_GT(hot[flame], 20) << "flame " << flame << " does not burn";
}

// The emblem over the same flames: only where the render is not black, and
// only inside its extent at the nearest step, where the counter starts.
TEST_F(LinuxFrame, EmblemShowsInsideItsExtentWithBlackTransparent) {
    const ScreenRect extent = ReadEmblemExtent();
    ASSERT_GE(extent.right, extent.left) << "no extent in " << KELTO_EMBLEM_EXTENT;
    constexpr int kFrames = 20;
    std::vector<std::vector<uint16_t>> bare;
    StartFrames(kSeed);
    for (int frame = 0; frame < kFrames; ++frame) {
        ComposeFrame();
        bare.push_back(TakeFrame());
    }
    StartFrames(kSeed);
    ASSERT_TRUE(InitFrame());
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        ComposeFrame();
        int shown = 0, outside = 0, opaqueBlack = 0, notRender = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const size_t i = size_t(y) * kScreenWidth + size_t(x);
                if (renderPixels[i] == 0) {
                    opaqueBlack += framePixels[i] != bare[size_t(frame)][i];
                    continue;
                }
                ++shown;
                outside += !Inside(extent, x, y);
                notRender += framePixels[i] != renderPixels[i];
            }
        EXPECT_GT(shown, 2000) << "the emblem hardly shows";
        EXPECT_EQ(outside, 0) << "emblem pixels outside its extent";
        EXPECT_EQ(opaqueBlack, 0) << "black render pixels covered the picture";
        EXPECT_EQ(notRender, 0) << "emblem pixels not as rendered";
    }
}

// The camera follows the counter as in the saver's frame step: a frame
// renders from where the step before it left the camera, so the emblem
// shrinks while the counter rises and grows again after the far turn.
TEST_F(LinuxFrame, TheCounterTurnsAtTheFarEndAndTheCameraFollows) {
    StartFrames(kSeed);
    ASSERT_TRUE(InitFrame());
    std::vector<int> steps, sizes;
    for (int frame = 1; frame <= 2 * kFarthestDepthStep + 2; ++frame) {
        ComposeFrame();
        steps.push_back(depthStep);
        sizes.push_back(int(std::count_if(std::begin(renderPixels), std::end(renderPixels),
                                          [](uint16_t p) { return p != 0; })));
    }
    EXPECT_EQ(steps[size_t(kFarthestDepthStep) - 1], kFarthestDepthStep);
    EXPECT_EQ(steps[size_t(kFarthestDepthStep)], kFarthestDepthStep - 1);
    EXPECT_EQ(steps[size_t(2 * kFarthestDepthStep) - 1], kNearestDepthStep);
    EXPECT_EQ(steps[size_t(2 * kFarthestDepthStep)], kNearestDepthStep + 1);
    EXPECT_GT(sizes[0], 10 * sizes[size_t(kFarthestDepthStep)])
        << "the emblem at the far end is not far smaller than at the start";
}

} // namespace
