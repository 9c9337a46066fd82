#include "preview_still.h"

#include "camera_path.h"
#include "fire.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFireFrames = 60; // about two seconds at 35 ms a frame

} // namespace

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

namespace {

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

} // namespace

void OverlayEmblem(const std::vector<uint16_t>& emblem, std::vector<uint16_t>* frame) {
    for (size_t i = 0; i < frame->size(); ++i)
        if (emblem[i] != 0)
            (*frame)[i] = emblem[i];
}

bool ShowEmblem(const std::string& dir, std::vector<uint16_t>* frame) {
    FrameTarget target;
    {
        EmblemStage stage;
        if (!SetUpEmblemStage(dir, &target, stage) || !RenderStill(stage))
            return false;
    }
    OverlayEmblem(target.pixels, frame);
    return true;
}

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
