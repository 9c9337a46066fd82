// InitScene, RenderScene and ReleaseScene on the real display objects: the
// engine's device bound to renderSurface through DirectDraw's Lock.
#include "real_display.h"
#include "resources/resource.h"
#include "viewport_allocation.h"

#include <ostream>
#include <string>
#include <vector>

bool failViewportAllocations = false;

namespace {

class SceneTest : public RealDisplayTest {
  protected:
    // Pixels of renderSurface that are not 0, and whether any pixel of its
    // outermost rows and columns is.
    void Survey(int* covered, bool* borderCovered) {
        *covered = 0;
        *borderCovered = false;
        std::vector<uint16_t> pixels = ReadRender();
        ASSERT_EQ(pixels.size(), size_t(640 * 480));
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (!pixels[size_t(y) * 640 + size_t(x)])
                    continue;
                ++*covered;
                if (x == 0 || y == 0 || x == 639 || y == 479)
                    *borderCovered = true;
            }
    }
};

TEST_F(SceneTest, InitSceneMakesEveryObjectAndRendersIntoTheSurface) {
    ASSERT_TRUE(InitScene());
    EXPECT_TRUE(sceneReady);
    ASSERT_NE(rm, nullptr);
    ASSERT_NE(rmDevice, nullptr);
    ASSERT_NE(rmViewport, nullptr);
    ASSERT_NE(sceneFrame, nullptr);
    ASSERT_NE(cameraFrame, nullptr);
    EXPECT_EQ(rmDevice->GetWidth(), 640u);
    EXPECT_EQ(rmDevice->GetHeight(), 480u);
    EXPECT_FLOAT_EQ(rmViewport->GetBack(), 5000.0f);

    ASSERT_TRUE(RenderScene());
    int nearCovered = 0;
    bool border = false;
    Survey(&nearCovered, &border);
    EXPECT_GT(nearCovered, 20000); // the emblem, close up
    EXPECT_LT(nearCovered, 640 * 480);

    // The camera's move shows at the next render: far away, the emblem is small.
    cameraFrame->SetPosition(sceneFrame, 0.0f, 1.0f, -153.0f);
    ASSERT_TRUE(RenderScene());
    int farCovered = 0;
    Survey(&farCovered, &border);
    EXPECT_GT(farCovered, 0);
    EXPECT_LT(farCovered, nearCovered / 20);
    EXPECT_FALSE(border); // everything around it is 0: the black key

    ReleaseScene();
    EXPECT_FALSE(sceneReady);
    EXPECT_EQ(rm, nullptr);
    EXPECT_EQ(rmDevice, nullptr);
    EXPECT_EQ(rmViewport, nullptr);
    EXPECT_EQ(sceneFrame, nullptr);
    EXPECT_EQ(cameraFrame, nullptr);
    ReleaseScene(); // a second time does nothing
    EXPECT_EQ(rm, nullptr);
}

ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

IDirectDrawSurface* takenRenderSurface = nullptr;

// No surface: the device cannot be made.
void TakeRenderSurface(bool take) {
    if (take) {
        takenRenderSurface = renderSurface;
        renderSurface = nullptr;
    } else {
        renderSurface = takenRenderSurface;
    }
}

void FailViewportAllocation(bool fail) {
    failViewportAllocations = fail;
}

struct StartUpFailure {
    const char* name;
    void (*cause)(bool on);
    bool framesMade; // the root and camera frames were made before the step failed
};

void PrintTo(const StartUpFailure& c, std::ostream* out) {
    *out << c.name;
}

class SceneStartUpFailure : public SceneTest, public testing::WithParamInterface<StartUpFailure> {};

// What was made before the failing step stays for ReleaseScene; the device,
// had it been made, is released at once.
TEST_P(SceneStartUpFailure, LeavesWhatItMadeForReleaseSceneButTheDevice) {
    const StartUpFailure& c = GetParam();
    ULONG surfaceReferences = References(renderSurface);
    c.cause(true);
    EXPECT_FALSE(InitScene());
    c.cause(false);
    EXPECT_FALSE(sceneReady);
    EXPECT_NE(rm, nullptr);
    EXPECT_EQ(rmDevice, nullptr);
    EXPECT_EQ(References(renderSurface), surfaceReferences) << "the device still holds it";
    EXPECT_EQ(rmViewport, nullptr);
    EXPECT_EQ(sceneFrame != nullptr, c.framesMade);
    EXPECT_EQ(cameraFrame != nullptr, c.framesMade);
    EXPECT_EQ(emblemFrame, nullptr) << "the scene was built";
    ReleaseScene();
    EXPECT_EQ(rm, nullptr);
    EXPECT_EQ(sceneFrame, nullptr);
    EXPECT_EQ(cameraFrame, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Steps, SceneStartUpFailure,
                         testing::Values(StartUpFailure{"DeviceNotMade", TakeRenderSurface, false},
                                         StartUpFailure{"ViewportNotMade", FailViewportAllocation,
                                                        true}),
                         [](const testing::TestParamInfo<StartUpFailure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneTest, MeshResourceTypeMatchesWithoutRegardToCase) {
    IDirect3DRM* engine = nullptr;
    IDirect3DRMMeshBuilder* builder = nullptr;
    ASSERT_GE(Direct3DRMCreate(&engine), 0);
    ASSERT_GE(engine->CreateMeshBuilder(&builder), 0);
    const struct {
        const char* type;
        bool found;
    } cases[] = {{"xfile", true}, {"XFILE", true}, {"XFile", true}, {"WAVE", false}};
    for (const auto& c : cases) {
        D3DRMLOADRESOURCE where = {nullptr, MAKEINTRESOURCEA(IDR_EMBLEM_MESH), c.type};
        RMRESULT result = builder->Load(&where, nullptr, D3DRMLOAD_FROMRESOURCE, nullptr, nullptr);
        EXPECT_EQ(result >= 0, c.found) << c.type;
    }
    EXPECT_GT(builder->GetFaceCount(), 100u);
    builder->Release();
    engine->Release();
}

} // namespace
