// Writes the emblem's extent on the screen at its nearest as JSON, for the
// tests that look at the running saver: the saver's own scene, rendered by the
// engine natively with the camera at the near end of its path through a whole
// turn of the spin, and the rectangle around every pixel it draws.
#include "camera_path.h"
#include "emblem_scene.h"
#include "emblem_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The saver's frames see the spin at steps of the whole angle; between them
// the emblem may reach further, so each step is cut finer.
constexpr int kSubSteps = 8;

// A screen rectangle, edges included; empty while right < left.
struct Extent {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
};

// Every pixel the render left not black shows over the corridor.
void TakeDrawnPixels(const FrameTarget& target, Extent* extent) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (target.pixels[size_t(y) * kScreenWidth + size_t(x)] != 0) {
                extent->left = std::min(extent->left, x);
                extent->top = std::min(extent->top, y);
                extent->right = std::max(extent->right, x);
                extent->bottom = std::max(extent->bottom, y);
            }
}

bool MeasureNearestSpin(const std::string& dir, Extent* extent) {
    FrameTarget target;
    EmblemStage stage;
    if (!SetUpEmblemStage(dir, &target, stage))
        return false;
    const D3DVECTOR nearest = CameraPosition(kNearestDepthStep);
    if (stage.camera->SetPosition(stage.root, nearest.x, nearest.y, nearest.z) < 0)
        return false;
    const double turn = 2 * 3.14159265358979323846;
    const int steps = int(std::ceil(turn / kEmblemSpinAngle)) * kSubSteps;
    for (int n = 0; n < steps; ++n) {
        if (stage.root->Move(1.0f / kSubSteps) < 0 || !RenderEmblemStage(stage))
            return false;
        TakeDrawnPixels(target, extent);
    }
    return extent->right >= extent->left;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <asset folder> <output file>\n", argv[0]);
        return 2;
    }
    Extent extent;
    if (!MeasureNearestSpin(argv[1], &extent)) {
        std::fprintf(stderr, "%s: cannot render the emblem from %s\n", argv[0], argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 1;
    std::fprintf(out, "{\"nearest\": [%d, %d, %d, %d]}\n", extent.left, extent.top, extent.right,
                 extent.bottom);
    return std::fclose(out) == 0 ? 0 : 1;
}
