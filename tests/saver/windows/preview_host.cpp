// Preview mode as the display settings use it: a parent window hands its
// number to the saver. Pixels are read in-process, because under Wine a child
// window of another process shows none; the real kelto.scr is started for the
// life-cycle checks.
#include "resources/resource.h"
#include "saver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The parent is exactly twice the 160x120 picture in each direction, so ExpectedPreview can map
// parent pixel (x, y) to picture pixel (x / 2, y / 2), and both tests check the child's client
// area against these two sizes.
const int kParentWidth = 320, kParentHeight = 240; // twice the picture's 160x120
const char kParentClass[] = "KeltoPreviewParent";

// The class is registered once per process; if registration fails the static flag stays false and
// the next call tries again. Passing 0 for visible makes a hidden parent, as the display settings
// may hand over an area before showing it.
HWND CreateParent(DWORD visible = WS_VISIBLE) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = GetModuleHandle(NULL);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = kParentClass;
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindowEx(0, kParentClass, "preview parent", WS_POPUP | visible, 20, 20,
                          kParentWidth, kParentHeight, NULL, NULL, GetModuleHandle(NULL), NULL);
}

// Dispatches everything queued for this thread, then sleeps 5 ms, until the time has passed; the
// body runs at least once, so a zero wait still empties the queue. The unsigned tick difference
// stays right across the tick counter's wrap.
void PumpMessages(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// Top-down 32-bit pixels (0x00RRGGBB) of a bitmap.
std::vector<DWORD> ReadBitmap(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for top-down rows, so pixel (x, y) is at index y * width +
    // x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

std::vector<DWORD> CaptureWindow(HWND window, int width, int height) {
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    // The bitmap is selected only for the BitBlt and deselected before ReadBitmap, because
    // GetDIBits needs a bitmap that is not selected into any device context.
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    std::vector<DWORD> pixels = ReadBitmap(memory, bitmap, width, height);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return pixels;
}

// What the preview must show: every picture pixel as a 2x2 block.
std::vector<DWORD> ExpectedPreview() {
    HBITMAP picture = LoadBitmap(GetModuleHandle(NULL), MAKEINTRESOURCE(IDB_PREVIEW));
    HDC screen = GetDC(NULL);
    // The picture is read at its own 160x120 size through the screen's device context, in the same
    // 32-bit layout as the captured window.
    std::vector<DWORD> source = ReadBitmap(screen, picture, 160, 120);
    ReleaseDC(NULL, screen);
    DeleteObject(picture);
    std::vector<DWORD> expected(size_t(kParentWidth) * kParentHeight);
    // Example: parent pixel (7, 5) takes picture pixel (3, 2), and so do (6, 4), (7, 4) and (6,
    // 5).
    for (int y = 0; y < kParentHeight; ++y)
        for (int x = 0; x < kParentWidth; ++x)
            expected[size_t(y) * kParentWidth + x] = source[size_t(y / 2) * 160 + x / 2];
    return expected;
}

// Filled by the timer callback and read by the test once RunSaver returns; it is global because
// the timer procedure gets no context of its own, and the test resets it first.
struct PreviewCheck {
    HWND parent;
    bool captured;
    int mismatches;
    std::string firstMismatch;
    RECT childClient;
    HWND child;
};
PreviewCheck check;

// Runs inside the saver's own main loop: look at the preview, then close the
// parent as the display settings do.
void CALLBACK InspectThenCloseParent(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer is killed at once, so the inspection runs only one time however long the saver's
    // loop keeps dispatching.
    KillTimer(NULL, timer);
    check.child = FindWindowEx(check.parent, NULL, kSaverClassName, kSaverWindowTitle);
    if (check.child) {
        GetClientRect(check.child, &check.childClient);
        std::vector<DWORD> shown = CaptureWindow(check.child, kParentWidth, kParentHeight);
        std::vector<DWORD> expected = ExpectedPreview();
        check.captured = true;
        for (size_t i = 0; i < shown.size(); ++i) {
            // Only the low 24 bits, the red, green and blue, are compared; the top byte is
            // ignored.
            if ((shown[i] & 0xFFFFFF) == (expected[i] & 0xFFFFFF))
                continue;
            // Every mismatch is counted, but only the first is described, its coordinates
            // recovered from the flat index.
            if (check.mismatches++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): shown %06lx, picture %06lx",
                              int(i % kParentWidth), int(i / kParentWidth),
                              (unsigned long)(shown[i] & 0xFFFFFF),
                              (unsigned long)(expected[i] & 0xFFFFFF));
                check.firstMismatch = text;
            }
        }
    }
    // Destroying the parent also destroys its child, the preview window, which the test expects to
    // end RunSaver with quitRequested set.
    DestroyWindow(check.parent);
}

TEST(PreviewInProcess, ShowsThePictureStretchedAndEndsWithTheParent) {
    check = PreviewCheck{};
    check.parent = CreateParent();
    ASSERT_NE(check.parent, (HWND)NULL);
    std::vector<DWORD> picture = ExpectedPreview();
    // The top-left pixel is compared with index 38400 + 160, that is row 120, column 160, the
    // middle of the parent.
    ASSERT_NE(picture.front(), picture[picture.size() / 2 + kParentWidth / 2])
        << "a uniform preview picture would make this check meaningless";

    char commandLine[32];
    // The parent's handle goes on the command line as a signed decimal number after "/p ".
    std::snprintf(commandLine, sizeof commandLine, "/p %ld", (long)(LONG_PTR)check.parent);
    // A thread timer with no window: its WM_TIMER is dispatched by the saver's own message loop
    // inside RunSaver, so the check runs about 500 ms into the preview.
    SetTimer(NULL, 0, 500, InspectThenCloseParent);
    EXPECT_EQ(RunSaver(GetModuleHandle(NULL), NULL, commandLine, SW_SHOW), 0);

    EXPECT_EQ(previewMode, 1);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(parentWindow, check.parent);
    ASSERT_NE(check.child, (HWND)NULL) << "no preview window inside the parent";
    EXPECT_EQ(check.childClient.right, kParentWidth);
    EXPECT_EQ(check.childClient.bottom, kParentHeight);
    ASSERT_TRUE(check.captured);
    EXPECT_EQ(check.mismatches, 0) << "first: " << check.firstMismatch;
    // By the time RunSaver returns, the preview must have given back its picture handle.
    EXPECT_EQ(previewBitmap, (HBITMAP)NULL) << "the picture outlives the preview";
    EXPECT_FALSE(IsWindow(check.child));
}

// --- the real program --------------------------------------------------------

// This program is built in tests/saver/windows of the Windows build, the
// saver in saver/.
std::string SaverPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileName(NULL, path, MAX_PATH);
    std::string own(path, length);
    // The saver's path is three directories up from this program's folder, cut at the last
    // backslash of its own path.
    return own.substr(0, own.find_last_of('\\')) + "\\..\\..\\..\\saver\\kelto.scr";
}

HANDLE StartSaverProcess(const std::string& arguments) {
    // The path is quoted so spaces in it survive; CreateProcess may write into its command-line
    // argument, hence the writable, null-terminated copy below.
    std::string commandLine = "\"" + SaverPath() + "\" " + arguments;
    STARTUPINFO startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    if (!CreateProcess(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return NULL;
    // Only the process handle is kept: NULL when the start fails, otherwise owned by the caller,
    // who must close it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits while serving this thread's windows, as a real parent's thread would;
// the exit code, or STILL_ACTIVE when it did not end in time.
DWORD WaitForExit(HANDLE process, DWORD milliseconds) {
    DWORD start = GetTickCount();
    // Polls without waiting, pumping for 20 ms between polls, so messages the saver sends to the
    // parent's thread are served.
    while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        if (GetTickCount() - start >= milliseconds)
            return STILL_ACTIVE;
        PumpMessages(20);
    }
    DWORD code = STILL_ACTIVE;
    // If the exit code cannot be read, STILL_ACTIVE is returned as for a process still running.
    GetExitCodeProcess(process, &code);
    return code;
}

HWND WaitForChild(HWND parent, DWORD milliseconds) {
    DWORD start = GetTickCount();
    HWND child;
    // Looks only directly under the parent for the saver's class and title, pumping between tries;
    // NULL when time runs out.
    while (!(child = FindWindowEx(parent, NULL, kSaverClassName, kSaverWindowTitle)) &&
           GetTickCount() - start < milliseconds)
        PumpMessages(20);
    return child;
}

// The display settings may hand over their preview area before showing it.
TEST(PreviewProgram, SecondPreviewEndsAtOnceAndTheFirstEndsWithItsParent) {
    HWND parent = CreateParent(0);
    ASSERT_NE(parent, (HWND)NULL);
    std::string arguments = "/p " + std::to_string((long)(LONG_PTR)parent);

    HANDLE first = StartSaverProcess(arguments);
    ASSERT_NE(first, (HANDLE)NULL) << "cannot start " << SaverPath();
    HWND child = WaitForChild(parent, 15000);
    ASSERT_NE(child, (HWND)NULL) << "the preview window did not appear";
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, kParentWidth);
    EXPECT_EQ(client.bottom, kParentHeight);

    HANDLE second = StartSaverProcess(arguments);
    ASSERT_NE(second, (HANDLE)NULL);
    // The second saver on the same parent must exit with 0, and a search starting after the first
    // child must find no second one.
    EXPECT_EQ(WaitForExit(second, 15000), 0u);
    EXPECT_EQ(FindWindowEx(parent, child, kSaverClassName, kSaverWindowTitle), (HWND)NULL)
        << "the second preview made a window of its own";
    // The first preview must still be running half a second after the second one ended.
    EXPECT_EQ(WaitForExit(first, 500), DWORD(STILL_ACTIVE)) << "the first preview ended";

    DestroyWindow(parent);
    EXPECT_EQ(WaitForExit(first, 15000), 0u);
    // Only matters when the wait above timed out; it stops a preview that would otherwise outlive
    // the test.
    TerminateProcess(first, 1);
    CloseHandle(first);
    CloseHandle(second);
}

TEST(PreviewProgram, WithoutAUsableParentItEndsAtOnce) {
    // A window that existed and is gone: its number names nothing now. -3 is
    // the platform's parent of message-only windows, which are never shown.
    HWND gone = CreateParent();
    DestroyWindow(gone);
    // No number, zero, no digits, the message-only parent and a destroyed window: each must make
    // the saver exit with 0 within 15 seconds.
    const std::string commandLines[] = {"/p", "/p 0", "/p abc", "/p -3",
                                        "/p " + std::to_string((long)(LONG_PTR)gone)};
    for (const std::string& arguments : commandLines) {
        SCOPED_TRACE(arguments);
        HANDLE process = StartSaverProcess(arguments);
        ASSERT_NE(process, (HANDLE)NULL);
        EXPECT_EQ(WaitForExit(process, 15000), 0u);
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

} // namespace
