// The Windows saver's own frame step on the real display under Wine, from
// the seed the Linux program's comparison uses: each kept frame read from the
// front buffer after its flip and written out (tests/linux/saver_frames.h).
#include "display/fire.h"
#include "real_display.h"
#include "saver.h"
#include "saver_frames.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

using SaverFrames = RealDisplayTest;

TEST_F(SaverFrames, WritesTheKeptFrames) {
    ASSERT_TRUE(InitScene());
    SeedFireRandom(kFrameSeed);
    depthStep = 0;
    depthFalling = 0;
    std::FILE* out = std::fopen(kSaverFramesFile, "wb");
    ASSERT_NE(out, nullptr);
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        ComposeFrame();
        if (std::find(std::begin(kKeptFrames), std::end(kKeptFrames), frame) ==
            std::end(kKeptFrames))
            continue;
        const std::vector<uint16_t> pixels = ReadSurface(primarySurface);
        ASSERT_EQ(pixels.size(), size_t(kScreenWidth) * kScreenHeight) << "frame " << frame;
        ASSERT_EQ(std::fwrite(pixels.data(), 2, pixels.size(), out), pixels.size());
    }
    EXPECT_EQ(std::fclose(out), 0);
}

} // namespace
