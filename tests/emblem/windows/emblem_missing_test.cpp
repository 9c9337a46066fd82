// The emblem scene in programs that lack one of its resources: without the
// mesh (or with a corrupt one) the scene is not built and start-up fails;
// without the picture the emblem is built and turns untextured.
#include "emblem_display.h"

namespace {

using EmblemMissingTest = EmblemDisplayTest;

#if defined(EMBLEM_PICTURE_MISSING)

TEST_F(EmblemMissingTest, BuildsAndTurnsUntextured) {
    ASSERT_TRUE(InitScene());
    EXPECT_TRUE(sceneReady);
    EXPECT_EQ(emblemPicture, nullptr);
    EXPECT_EQ(emblemTexture, nullptr);
    ASSERT_NE(emblemFrame, nullptr);
    ASSERT_TRUE(RenderScene());
    Covered first = CoveredArea(ReadRender());
    EXPECT_GT(first.count, 20000);
    // Untextured and flat shaded, each face is one grey: few shades, no hue.
    std::vector<uint16_t> pixels = ReadRender();
    for (uint16_t p : pixels)
        if (p != 0) {
            int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            ASSERT_NEAR(r * 2, g, 3) << std::hex << p;
            ASSERT_NEAR(b * 2, g, 3) << std::hex << p;
        }
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(RenderScene());
    EXPECT_NE(ReadRender(), pixels);
}

#else

TEST_F(EmblemMissingTest, BuildFailsAndGivesBackWhatItMade) {
    IDirect3DRM* ownRm = nullptr;
    ASSERT_GE(Direct3DRMCreate(&ownRm), 0);
    IDirect3DRMFrame *root = nullptr, *camera = nullptr;
    ASSERT_GE(ownRm->CreateFrame(nullptr, &root), 0);
    ASSERT_GE(ownRm->CreateFrame(root, &camera), 0);
    EXPECT_FALSE(BuildEmblemScene(ownRm, root, camera));
    EXPECT_EQ(emblemPicture, nullptr);
    EXPECT_EQ(emblemTexture, nullptr);
    EXPECT_EQ(emblemFrame, nullptr);
    // The build holds nothing of the root's: only our own references remain.
    root->AddRef();
    EXPECT_EQ(root->Release(), 1u);
    camera->Release();
    root->Release();
    ownRm->Release();
}

TEST_F(EmblemMissingTest, InitSceneFailsAndTheSceneIsNotReady) {
    EXPECT_FALSE(InitScene());
    EXPECT_FALSE(sceneReady);
    ReleaseScene();
    EXPECT_EQ(rm, nullptr);
    EXPECT_EQ(sceneFrame, nullptr);
    EXPECT_EQ(cameraFrame, nullptr);
    EXPECT_EQ(emblemTexture, nullptr);
}

#endif

} // namespace
