// The emblem scene inside the saver with both of its resources: it builds,
// the camera starts where it should, the emblem spins by its angle per frame
// and shows textured near the middle of the render.
#include "emblem_display.h"

namespace {

struct Vector {
    double x, y, z;
};
Vector Rotated(Vector v, Vector k, double angle) {
    // Rodrigues: v cos + (k x v) sin + k (k.v)(1 - cos).
    double c = std::cos(angle), s = std::sin(angle), d = k.x * v.x + k.y * v.y + k.z * v.z;
    Vector cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + cross.x * s + k.x * d * (1 - c), v.y * c + cross.y * s + k.y * d * (1 - c),
            v.z * c + cross.z * s + k.z * d * (1 - c)};
}

using EmblemSceneTest = EmblemDisplayTest;

TEST_F(EmblemSceneTest, BuildsWithTheMeshAndItsTexture) {
    ASSERT_TRUE(InitScene());
    EXPECT_TRUE(sceneReady);
    ASSERT_NE(emblemPicture, nullptr);
    EXPECT_NE(emblemTexture, nullptr);
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(emblemPicture->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 256u);
    EXPECT_EQ(desc.dwHeight, 256u);
    ASSERT_NE(emblemFrame, nullptr);
    EXPECT_EQ(emblemFrame->GetParent(), sceneFrame);
}

TEST_F(EmblemSceneTest, CameraWaitsAtTwelveInFrontUntilTheFirstFrameStep) {
    ASSERT_TRUE(InitScene());
    for (int render = 0; render < 2; ++render) {
        D3DVECTOR at = {};
        ASSERT_GE(cameraFrame->GetPosition(sceneFrame, &at), 0);
        EXPECT_FLOAT_EQ(at.x, 0.0f);
        EXPECT_FLOAT_EQ(at.y, 1.0f);
        EXPECT_FLOAT_EQ(at.z, -12.0f);
        ASSERT_TRUE(RenderScene());
    }
}

TEST_F(EmblemSceneTest, TurnsByPointZeroSevenPerFrameAboutTheTiltedAxis) {
    ASSERT_TRUE(InitScene());
    const double length = std::sqrt(1.0 + 0.25 + 0.25);
    const Vector axis{1.0 / length, -0.5 / length, 0.5 / length};
    D3DVECTOR spinAxis = {};
    D3DVALUE theta = 0;
    ASSERT_GE(emblemFrame->GetRotation(sceneFrame, &spinAxis, &theta), 0);
    EXPECT_NEAR(spinAxis.x, axis.x, 1e-6);
    EXPECT_NEAR(spinAxis.y, axis.y, 1e-6);
    EXPECT_NEAR(spinAxis.z, axis.z, 1e-6);
    EXPECT_FLOAT_EQ(theta, 0.07f);
    int frames = 0;
    for (int n : {0, 1, 10, 45, 90}) {
        for (; frames < n; ++frames)
            ASSERT_TRUE(RenderScene());
        D3DVECTOR direction = {}, up = {};
        ASSERT_GE(emblemFrame->GetOrientation(sceneFrame, &direction, &up), 0);
        Vector wantDirection = Rotated({0, 0, 1}, axis, n * 0.07);
        Vector wantUp = Rotated({0, 1, 0}, axis, n * 0.07);
        EXPECT_NEAR(direction.x, wantDirection.x, 1e-4) << n << " frames";
        EXPECT_NEAR(direction.y, wantDirection.y, 1e-4) << n << " frames";
        EXPECT_NEAR(direction.z, wantDirection.z, 1e-4) << n << " frames";
        EXPECT_NEAR(up.x, wantUp.x, 1e-4) << n << " frames";
        EXPECT_NEAR(up.y, wantUp.y, 1e-4) << n << " frames";
        EXPECT_NEAR(up.z, wantUp.z, 1e-4) << n << " frames";
    }
}

TEST_F(EmblemSceneTest, ShowsNearTheMiddleAndLeavesTheRestBlack) {
    ASSERT_TRUE(InitScene());
    ASSERT_TRUE(RenderScene());
    Covered c = CoveredArea(ReadRender());
    ASSERT_GT(c.count, 0);
    // The emblem, about 12 units tall, 12 units in front of the camera.
    EXPECT_NEAR((c.left + c.right) / 2.0, 320.0, 40.0);
    EXPECT_NEAR((c.top + c.bottom) / 2.0, 240.0, 60.0);
    EXPECT_GT(c.bottom - c.top, 200);
    EXPECT_GT(c.count, 20000);
}

TEST_F(EmblemSceneTest, IsTexturedFrontAndBack) {
    // Textured, the emblem shows many shades of the picture; turned half way
    // round (about 45 frames) the back shows it too.
    ASSERT_TRUE(InitScene());
    for (int frames : {0, 45}) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(RenderScene());
        ASSERT_TRUE(RenderScene());
        std::vector<uint16_t> pixels = ReadRender();
        std::vector<bool> seen(65536, false);
        int shades = 0;
        for (uint16_t p : pixels)
            if (p != 0 && !seen[p]) {
                seen[p] = true;
                ++shades;
            }
        EXPECT_GT(shades, 40) << "after " << frames << " more frames";
    }
}

} // namespace

namespace {

TEST_F(EmblemSceneTest, LooksSmallerAsTheCameraPullsBack) {
    // Seen from 12 and from 153 units, as the frame step moves the camera.
    ASSERT_TRUE(InitScene());
    ASSERT_TRUE(RenderScene());
    Covered closeUp = CoveredArea(ReadRender());
    ASSERT_GE(cameraFrame->SetPosition(sceneFrame, 0.0f, 1.0f, -153.0f), 0);
    ASSERT_TRUE(RenderScene());
    Covered distant = CoveredArea(ReadRender());
    ASSERT_GT(distant.count, 0);
    double ratio = double(closeUp.bottom - closeUp.top) / double(distant.bottom - distant.top);
    EXPECT_NEAR(ratio, 153.0 / 12.0, 3.0);
    EXPECT_NEAR((distant.left + distant.right) / 2.0, 320.0, 10.0);
    EXPECT_NEAR((distant.top + distant.bottom) / 2.0, 240.0, 10.0);
}

} // namespace
