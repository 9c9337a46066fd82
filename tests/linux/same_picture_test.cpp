// The Linux program's frames against the Windows saver's, pixel for pixel:
// the same seed, the same depth counter start, the frames the saver composed
// under Wine (windows/saver_frames.cpp) read back from its file.
#include "composed_frames.h"
#include "saver_frames.h"

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr size_t kFramePixels = size_t(kScreenWidth) * kScreenHeight;

std::vector<uint16_t> ReadSaverFrames() {
    std::vector<uint16_t> pixels(kFramePixels * std::size(kKeptFrames));
    std::FILE* file = std::fopen(KELTO_SAVER_FRAMES, "rb");
    if (!file)
        return {};
    const size_t read = std::fread(pixels.data(), 2, pixels.size(), file);
    const bool atEnd = std::fgetc(file) == EOF;
    std::fclose(file);
    if (read != pixels.size() || !atEnd)
        return {};
    return pixels;
}

// How many pixels differ, and where the first one is.
std::string DescribeDifferences(const uint16_t* saver, const uint16_t* ours) {
    size_t count = 0, first = 0;
    for (size_t i = kFramePixels; i-- > 0;)
        if (saver[i] != ours[i]) {
            ++count;
            first = i;
        }
    if (count == 0)
        return "";
    std::ostringstream text;
    text << count << " pixels differ, the first at (" << first % kScreenWidth << ", "
         << first / kScreenWidth << "): saver " << std::hex << saver[first] << ", linux "
         << ours[first];
    return text.str();
}

using SamePicture = ComposedFrames;

TEST_F(SamePicture, EveryKeptFrameIsTheWindowsSaversPixelForPixel) {
    const std::vector<uint16_t> saver = ReadSaverFrames();
    ASSERT_FALSE(saver.empty()) << "no whole " << KELTO_SAVER_FRAMES;
    StartFrames(kFrameSeed);
    ASSERT_TRUE(InitFrame());
    const int* kept = std::begin(kKeptFrames);
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        ComposeFrame();
        if (kept == std::end(kKeptFrames) || *kept != frame)
            continue;
        const uint16_t* expected = saver.data() + kFramePixels * size_t(kept - kKeptFrames);
        EXPECT_EQ(DescribeDifferences(expected, framePixels), "") << "frame " << frame;
        ++kept;
    }
}

} // namespace
