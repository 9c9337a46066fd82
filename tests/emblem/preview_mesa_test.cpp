// The preview picture's still against the same frame with the emblem drawn
// by Mesa, both reduced as the generator reduces them.
#include "bmp.h"
#include "emblem_reference.h"
#include "preview_still.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace emblemtest {
namespace {

// The corridor and the fire, as the generator puts them beneath the emblem.
bool StartFrame(std::vector<uint16_t>* frame) {
    std::vector<uint8_t> file;
    RgbImage corridor;
    if (!ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/corridor.bmp", &file) ||
        !DecodeBmp(file, &corridor))
        return false;
    *frame = ShowOnDisplay(corridor);
    BurnFire(frame);
    return true;
}

// Every pixel the engine may leave in the frame where Mesa draws the emblem
// in any of its pictures, as a range per channel.
void FrameRange(const std::vector<uint16_t>& frame, const std::vector<MesaPicture>& mesa,
                std::vector<uint16_t>* low, std::vector<uint16_t>* high) {
    low->assign(frame.size(), 0xFFFF);
    high->assign(frame.size(), 0);
    for (size_t i = 0; i < frame.size(); ++i)
        for (const MesaPicture& picture : mesa) {
            uint16_t from = frame[i], to = frame[i];
            if (picture[4 * i + 3] != 0)
                EngineRange(&picture[4 * i], &from, &to);
            Widen(from, to, &(*low)[i], &(*high)[i]);
        }
}

// The generator's file is the engine's frame reduced; the reduction, a mean
// with positive weights, keeps each pixel of it between the reductions of the
// lowest and highest frames that Mesa's pictures allow.
TEST(PreviewAgainstMesa, TheStillLiesWithinMesasFrameAfterTheReduction) {
    std::vector<uint16_t> frame;
    ASSERT_TRUE(StartFrame(&frame));
    std::vector<uint16_t> engine = frame;
    ASSERT_TRUE(ShowEmblem(KELTO_ASSET_DIR, &engine));
    const FloatImage reduced = Reduce(engine);

    std::vector<uint8_t> file;
    RgbImage preview;
    ASSERT_TRUE(ReadFileBytes(std::string(KELTO_ASSET_DIR) + "/preview.bmp", &file));
    ASSERT_TRUE(DecodeBmp(file, &preview));
    const IndexedImage expected = QuantizeFor565(reduced, {});
    ASSERT_EQ(preview.pixels.size(), expected.indices.size());
    for (size_t i = 0; i < expected.indices.size(); ++i)
        ASSERT_EQ(preview.pixels[i], expected.palette[expected.indices[i]]) << "pixel " << i;

    const EmblemMoment still = {"preview", kEmblemFrames - 1, kEmblemFrames};
    MesaEmblem emblem;
    ASSERT_TRUE(DescribeForMesa(KELTO_ASSET_DIR, still, &emblem));
    const std::vector<MesaPicture> mesa = RenderWithMesa(emblem);
    ASSERT_FALSE(mesa.empty());
    std::vector<uint16_t> low, high;
    FrameRange(frame, mesa, &low, &high);
    const FloatImage lowest = Reduce(low), highest = Reduce(high);
    size_t outside = 0, changed = 0;
    for (size_t i = 0; i < reduced.rgb.size(); ++i) {
        outside +=
            reduced.rgb[i] < lowest.rgb[i] - 1e-3f || reduced.rgb[i] > highest.rgb[i] + 1e-3f;
        changed += lowest.rgb[i] != highest.rgb[i];
    }
    std::printf("%zu of %zu reduced channel values within the emblem's reach; %zu outside "
                "Mesa's range\n",
                changed, reduced.rgb.size(), outside);
    EXPECT_GT(changed, 1000u);
    EXPECT_EQ(outside, 0u);
}

} // namespace
} // namespace emblemtest
