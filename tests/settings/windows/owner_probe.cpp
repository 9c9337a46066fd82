// A window that owns the options dialog of another process, as the display
// settings own it when they hand their window's number over with /c:<number>.
// It answers one request a line on its input, each answer ending with a line
// ".":
//   number    the window's number, in decimal
//   enabled   1 while the window takes input, else 0
// Its own thread keeps the window's messages flowing meanwhile: the dialog
// disables and enables it with messages that must be answered. It ends when
// its input does.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HWND ownerWindow = NULL;

void Print(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, DWORD(std::strlen(text)), &written, NULL);
}

DWORD WINAPI AnswerRequests(LPVOID) {
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        char answer[32] = "";
        if (std::strncmp(line, "number", 6) == 0)
            std::snprintf(answer, sizeof answer, "%lu\n", ULONG(ULONG_PTR(ownerWindow)));
        else if (std::strncmp(line, "enabled", 7) == 0)
            std::snprintf(answer, sizeof answer, "%d\n", IsWindowEnabled(ownerWindow) ? 1 : 0);
        Print(answer);
        Print(".\n");
    }
    PostMessageA(ownerWindow, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KeltoOptionsOwner";
    RegisterClassA(&wc);
    ownerWindow =
        CreateWindowExA(0, wc.lpszClassName, "options owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                        10, 200, 150, NULL, NULL, wc.hInstance, NULL);
    if (!ownerWindow)
        return 1;
    HANDLE reader = CreateThread(NULL, 0, AnswerRequests, NULL, 0, NULL);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    CloseHandle(reader);
    return 0;
}
