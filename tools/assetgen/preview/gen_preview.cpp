// The preview picture: a still of the saver as it looks running. The corridor
// picture as the 16-bit display shows it, the torch fire's own simulation and
// drawing after its first seconds, the emblem rendered by our engine from the
// saver's own scene and copied over with black as the transparent colour,
// then a filtered reduction to the preview's size.
#include "bmp.h"
#include "camera_path.h"
#include "corridor.h"
#include "emblem_stage.h"
#include "fire.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFireFrames = 60; // about two seconds at 35 ms a frame
// The emblem as the saver shows it at frame 8, early in its pull back: large
// enough for its name to read in the small picture, between the front flames,
// and turned a little from face-on so that its relief shows.
constexpr int kEmblemFrames = 8;

std::vector<uint16_t> ShowOnDisplay(const RgbImage& picture) {
    std::vector<uint16_t> frame(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), frame.begin(), To565);
    return frame;
}

// Frames before the last only step the simulation: each frame starts from a
// fresh copy of the picture, so only the last one's drawing stays.
void BurnFire(std::vector<uint16_t>* frame) {
    SeedFireRandom(1);
    FillFireRamp();
    for (int n = 1; n < kFireFrames; ++n)
        for (int channel = 0; channel < kFireChannels; ++channel)
            StepFire(static_cast<signed char>(channel));
    const FireTarget target{frame->data(), kCorridorWidth, 0};
    for (int channel = 0; channel < kFireChannels; ++channel) {
        StepFire(static_cast<signed char>(channel));
        DrawFireChannel(channel, target);
    }
}

// The saver's frames up to kEmblemFrames: each moves the scene one step and
// renders it with the camera where the depth step before it left it.
bool RenderStill(EmblemStage& stage) {
    for (int32_t step = kNearestDepthStep; step < kEmblemFrames; ++step) {
        const D3DVECTOR camera = CameraPosition(step);
        if (stage.camera->SetPosition(stage.root, camera.x, camera.y, camera.z) < 0 ||
            stage.root->Move(1.0f) < 0)
            return false;
    }
    return RenderEmblemStage(stage);
}

// The rendered emblem over the frame, black being the transparent colour of
// the saver's keyed copy.
bool ShowEmblem(const std::string& dir, std::vector<uint16_t>* frame) {
    FrameTarget target;
    {
        EmblemStage stage;
        if (!SetUpEmblemStage(dir, &target, stage) || !RenderStill(stage))
            return false;
    }
    for (size_t i = 0; i < frame->size(); ++i)
        if (target.pixels[i] != 0)
            (*frame)[i] = target.pixels[i];
    return true;
}

// Reduction by four with a tent filter twice as wide as a box, so that the
// stone joints do not alias into moire.
FloatImage Reduce(const std::vector<uint16_t>& frame) {
    FloatImage out(kPreviewWidth, kPreviewHeight);
    constexpr int factor = kCorridorWidth / kPreviewWidth, reach = factor;
    for (int y = 0; y < kPreviewHeight; ++y)
        for (int x = 0; x < kPreviewWidth; ++x) {
            const double cx = (x + 0.5) * factor, cy = (y + 0.5) * factor;
            double sum[3] = {}, weights = 0;
            for (int sy = int(cy) - reach; sy < int(cy) + reach; ++sy)
                for (int sx = int(cx) - reach; sx < int(cx) + reach; ++sx) {
                    const double w =
                        (reach - std::abs(sx + 0.5 - cx)) * (reach - std::abs(sy + 0.5 - cy));
                    if (w <= 0)
                        continue;
                    const int px = std::clamp(sx, 0, kCorridorWidth - 1);
                    const int py = std::clamp(sy, 0, kCorridorHeight - 1);
                    const Rgb c = From565(frame[size_t(py) * kCorridorWidth + size_t(px)]);
                    sum[0] += w * c.r;
                    sum[1] += w * c.g;
                    sum[2] += w * c.b;
                    weights += w;
                }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = float(sum[c] / weights);
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<uint8_t> file;
    RgbImage corridor;
    if (!ReadFileBytes(dir + "/corridor.bmp", &file) || !DecodeBmp(file, &corridor) ||
        corridor.width != kCorridorWidth || corridor.height != kCorridorHeight) {
        std::fprintf(stderr, "%s: no corridor picture in %s\n", argv[0], dir.c_str());
        return 1;
    }
    std::vector<uint16_t> frame = ShowOnDisplay(corridor);
    BurnFire(&frame);
    if (!ShowEmblem(dir, &frame)) {
        std::fprintf(stderr, "%s: cannot render the emblem from %s\n", argv[0], dir.c_str());
        return 1;
    }
    const IndexedImage preview = QuantizeFor565(Reduce(frame), {});
    return WriteFileBytes(dir + "/preview.bmp", EncodeBmp8(preview)) ? 0 : 1;
}
