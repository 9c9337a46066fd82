// The saver's spine in-process: command line, window procedure on a real
// window, depth counter with its volume and camera values, frame pacing.
#include "saver.h"
#include "scene/emblem_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The saver's command line, with the run mode ReadRunMode must give for it and the number
// ReadWindowNumber must read from it.
struct CommandLineCase {
    const char* commandLine;
    RunMode mode;
    LONG windowNumber;
};

// The number starts after the third character whatever it is, so "/p12345" reads 2345; then
// blanks, tabs and a sign are accepted, digits stop at the first non-digit ("12ab34" gives 12),
// and values out of range clamp to LONG_MAX or LONG_MIN. Mode keys are case-sensitive, so "/P
// 1234" is full screen yet still reads 1234.
const CommandLineCase kCommandLines[] = {
    {"/p 1234", kRunPreview, 1234},
    {"/p:1234", kRunPreview, 1234},
    {"/pX1234", kRunPreview, 1234},
    {"/p12345", kRunPreview, 2345},
    {"-p 1234", kRunPreview, 1234},
    {"/p", kRunPreview, 0},
    {"/c", kRunOptions, 0},
    {"/c:5678", kRunOptions, 5678},
    {"-c 5678", kRunOptions, 5678},
    {"/a", kRunOptions, 0},
    {"-a 42", kRunOptions, 42},
    {"/s", kRunFullScreen, 0},
    {"/S", kRunFullScreen, 0},
    {"/P 1234", kRunFullScreen, 1234},
    {"/C", kRunFullScreen, 0},
    {"x", kRunFullScreen, 0},
    {"", kRunFullScreen, 0},
    {"/", kRunFullScreen, 0},
    {"/p -77", kRunPreview, -77},
    {"/p +77", kRunPreview, 77},
    {"/p    77", kRunPreview, 77},
    {"/p \t77", kRunPreview, 77},
    {"/p 12ab34", kRunPreview, 12},
    {"/p abc", kRunPreview, 0},
    {"/p -", kRunPreview, 0},
    {"/p 99999999999", kRunPreview, LONG_MAX},
    {"/p -99999999999", kRunPreview, LONG_MIN},
    {"/p 2147483647", kRunPreview, 2147483647},
};

TEST(CommandLine, ModeAndWindowNumber) {
    for (const CommandLineCase& c : kCommandLines) {
        SCOPED_TRACE(std::string("command line \"") + c.commandLine + "\"");
        EXPECT_EQ(ReadRunMode(c.commandLine), c.mode);
        EXPECT_EQ(ReadWindowNumber(c.commandLine), c.windowNumber);
    }
}

// Exactly the first two characters, case-sensitive, with no leading blanks skipped; a string
// shorter than the key never matches.
TEST(CommandLine, ModeKeyIsExactlyTheFirstTwoCharacters) {
    EXPECT_TRUE(HasModeKey("/p", "/p"));
    EXPECT_TRUE(HasModeKey("/pfoo", "/p"));
    EXPECT_FALSE(HasModeKey("/P", "/p"));
    EXPECT_FALSE(HasModeKey(" /p", "/p"));
    EXPECT_FALSE(HasModeKey("/", "/p"));
    EXPECT_FALSE(HasModeKey("", "/p"));
}

// Empties this thread's queue once, without waiting for more.
void DispatchPending() {
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

// A shown, active window of the saver's own class, so that messages reach
// SaverWndProc through the window manager as they do in the running saver
// (an activation sent to an inactive window would make the window manager
// move the activation for real).
class SaverWindow : public ::testing::Test {
  protected:
    // The class is registered once for the whole suite; every test's window uses it.
    static void SetUpTestSuite() { RegisterSaverClass(GetModuleHandle(NULL)); }

    void SetUp() override {
        window = CreateWindowEx(0, kSaverClassName, kSaverWindowTitle, WS_POPUP, 0, 0, 64, 64, NULL,
                                NULL, GetModuleHandle(NULL), NULL);
        ASSERT_NE(window, (HWND)NULL);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        DispatchPending();
        ASSERT_EQ(GetActiveWindow(), window);
        // These are globals shared by every test, so each test starts with no quit, full-screen
        // mode and a grace of five mouse moves.
        quitRequested = 0;
        previewMode = 0;
        mouseMoveGrace = 5;
    }

    void TearDown() override {
        DestroyWindow(window);
        // Reset so that a preview-mode test does not carry its mode into the next test.
        previewMode = 0;
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(window, message, wParam, lParam);
    }

    HWND window = NULL;
};

TEST_F(SaverWindow, FiveMouseMovesAreSwallowedAndTheSixthQuits) {
    for (UINT move = 1; move <= 5; ++move) {
        SCOPED_TRACE(move);
        EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(10 * move, 10)), 0);
        // Each swallowed move lowers the grace by one: 4 after the first, 0 after the fifth, with
        // no quit.
        EXPECT_EQ(mouseMoveGrace, 5 - move);
        EXPECT_EQ(quitRequested, 0);
    }
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(quitRequested, 1);
    // The sixth move finds the grace at 0 and quits; the grace stays at 0 rather than wrapping.
    EXPECT_EQ(mouseMoveGrace, 0u);
}

struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    // The value quitRequested must have after the message, in full-screen mode and in preview
    // mode.
    BYTE quitsFullScreen;
    BYTE quitsPreview;
};

// Key and button presses and every kind of deactivation quit full-screen mode; releases, double
// clicks, characters, Alt-key presses and activations do not. Preview mode quits on the
// deactivations only.
const MessageCase kMessages[] = {
    {"key press", WM_KEYDOWN, 'A', 1, 0},
    {"key release", WM_KEYUP, 'A', 0, 0},
    {"key press with Alt", WM_SYSKEYDOWN, 'A', 0, 0},
    {"left button press", WM_LBUTTONDOWN, MK_LBUTTON, 1, 0},
    {"right button press", WM_RBUTTONDOWN, MK_RBUTTON, 1, 0},
    {"middle button press", WM_MBUTTONDOWN, MK_MBUTTON, 1, 0},
    {"left button release", WM_LBUTTONUP, 0, 0, 0},
    {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 0},
    {"character", WM_CHAR, 'a', 0, 0},
    {"deactivation", WM_ACTIVATE, WA_INACTIVE, 1, 1},
    {"deactivation while minimized", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 1, 1},
    {"activation", WM_ACTIVATE, WA_ACTIVE, 0, 0},
    {"activation by click", WM_ACTIVATE, WA_CLICKACTIVE, 0, 0},
    {"application deactivated", WM_ACTIVATEAPP, FALSE, 1, 1},
    {"application activated", WM_ACTIVATEAPP, TRUE, 0, 0},
    {"caption deactivated", WM_NCACTIVATE, FALSE, 1, 1},
    {"caption activated", WM_NCACTIVATE, TRUE, 0, 0},
};

TEST_F(SaverWindow, InputAndActivationInFullScreenMode) {
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.name);
        quitRequested = 0;
        Send(c.message, c.wParam);
        EXPECT_EQ(quitRequested, c.quitsFullScreen);
        // None of these messages uses up any of the mouse-move grace.
        EXPECT_EQ(mouseMoveGrace, 5u);
    }
}

TEST_F(SaverWindow, PreviewModeEndsOnlyOnDeactivationOrDestruction) {
    previewMode = 1;
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.name);
        quitRequested = 0;
        Send(c.message, c.wParam);
        EXPECT_EQ(quitRequested, c.quitsPreview);
    }
    quitRequested = 0;
    // Eight moves, more than the grace of five, neither quit the preview nor use the grace.
    for (int move = 0; move < 8; ++move)
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(10 * move, 10));
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(mouseMoveGrace, 5u);
    DestroyWindow(window);
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(SaverWindow, DestroyingTheWindowQuits) {
    DestroyWindow(window);
    EXPECT_EQ(quitRequested, 1);
}

struct DepthCase {
    int step;
    LONG volume;    // set during this step, from the counter before the update
    LONG depthStep; // after the update
    LONG depthFalling;
    float cameraZ; // after the update
};

// The counter rises by one per step to 141, where depthFalling turns 1, then falls back to 0 at
// step 282, where it turns 0 again: one cycle is 282 steps. Volume is -10 times the counter before
// the step (before step 141 it is 140, so -1400), and the camera's z is -12 minus the counter
// after it (step 140 gives -152).
const DepthCase kDepthSteps[] = {
    {1, 0, 1, 0, -13.0f},          {2, -10, 2, 0, -14.0f},        {140, -1390, 140, 0, -152.0f},
    {141, -1400, 141, 1, -153.0f}, {142, -1410, 140, 1, -152.0f}, {281, -20, 1, 1, -13.0f},
    {282, -10, 0, 0, -12.0f},      {283, 0, 1, 0, -13.0f},        {423, -1400, 141, 1, -153.0f},
    {564, -10, 0, 0, -12.0f},
};

TEST(DepthCounter, VolumeAndCameraFollowTheCounter) {
    depthStep = 0;
    depthFalling = 0;
    int step = 0;
    for (const DepthCase& c : kDepthSteps) {
        LONG volume = 0;
        // Advances to each case's step, keeping the volume taken from the counter just before the
        // last update.
        while (step < c.step) {
            volume = DroneVolume(depthStep);
            AdvanceDepthStep();
            ++step;
        }
        SCOPED_TRACE(step);
        EXPECT_EQ(volume, c.volume);
        EXPECT_EQ(depthStep, c.depthStep);
        EXPECT_EQ(depthFalling, c.depthFalling);
        const D3DVECTOR camera = CameraPosition(depthStep);
        EXPECT_EQ(camera.x, 0.0f);
        EXPECT_EQ(camera.y, 1.0f);
        EXPECT_EQ(camera.z, c.cameraZ);
    }
}

TEST(DepthCounter, StaysWithinItsRangeOverManyCycles) {
    depthStep = 0;
    depthFalling = 0;
    LONG lowest = 0, highest = 0;
    int zeros = 0;
    // Ten full cycles of 282 steps: the counter reaches 0 once per cycle, at steps 282, 564 and so
    // on, stays within 0 to 141, and ends at 0.
    for (int step = 1; step <= 282 * 10; ++step) {
        AdvanceDepthStep();
        lowest = depthStep < lowest ? depthStep : lowest;
        highest = depthStep > highest ? depthStep : highest;
        zeros += depthStep == 0;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 141);
    EXPECT_EQ(zeros, 10);
    EXPECT_EQ(depthStep, 0);
}

struct PacingCase {
    DWORD start;
    DWORD now;
    bool elapsed;
};

// A period has elapsed when the unsigned 32-bit difference now - start is at least 35: 1000 to
// 1034 is 34 and not enough. Across the wrap, 0xFFFFFFF0 to 0x13 is 0x23, that is 35, and elapsed,
// while 0x12 gives 34 and is not.
const PacingCase kPacing[] = {
    {1000, 1000, false},
    {1000, 1034, false},
    {1000, 1035, true},
    {1000, 1050, true},
    {0xFFFFFFF0u, 0xFFFFFFFFu, false},
    {0xFFFFFFF0u, 0x00000012u, false},
    {0xFFFFFFF0u, 0x00000013u, true},
    {0xFFFFFFFFu, 0x00000022u, true},
    {0xFFFFFFFFu, 0x00000021u, false},
};

TEST(FramePacing, UnsignedDifferenceAcrossTheClockWrap) {
    for (const PacingCase& c : kPacing) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start << " to " << c.now);
        EXPECT_EQ(FramePeriodElapsed(c.start, c.now), c.elapsed);
    }
}

} // namespace
