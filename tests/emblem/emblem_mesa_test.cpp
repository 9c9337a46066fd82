// The emblem as the saver draws it, against Mesa's rendering of the same
// scene: where the texture lies on every face and the light every face is
// drawn in, at the nearest and the farthest depth and turned through its
// spin, faces seen at a slant among them.
#include "camera_path.h"
#include "emblem_reference.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace emblemtest {
namespace {

// Each step of the spin turns the emblem by about 4 degrees.
const EmblemMoment kMoments[] = {
    {"nearest, face on", kNearestDepthStep, 0},
    {"nearest, turned 80 degrees", kNearestDepthStep, 20},
    {"the preview's frame", 7, 8},
    {"turned 60 degrees", 14, 15},
    {"nearly edge on", 20, 22},
    {"turned 120 degrees", 60, 30},
    {"from behind", 40, 45},
    {"farthest", kFarthestDepthStep, 142},
};

// Every pixel either renderer draws must be one that Mesa's picture allows,
// as placed or shifted by one step of the corner grid (emblem_reference.h).
TEST(EmblemAgainstMesa, EveryPixelAgrees) {
    for (const EmblemMoment& moment : kMoments) {
        FrameTarget target;
        ASSERT_TRUE(RenderWithEngine(KELTO_ASSET_DIR, moment, &target)) << moment.name;
        MesaEmblem emblem;
        ASSERT_TRUE(DescribeForMesa(KELTO_ASSET_DIR, moment, &emblem)) << moment.name;
        const std::vector<MesaPicture> mesa = RenderWithMesa(emblem);
        ASSERT_FALSE(mesa.empty()) << "no Mesa context";
        const Agreement a = Compare(target.pixels, mesa);
        std::printf("%s: %zu pixels drawn, %zu agree as placed, %zu differ\n", moment.name, a.drawn,
                    a.exact, a.differing);
        EXPECT_GT(a.drawn, 400u) << moment.name;
        EXPECT_EQ(a.differing, 0u) << moment.name;
    }
}

} // namespace
} // namespace emblemtest
