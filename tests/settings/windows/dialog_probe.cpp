// Reports on the options dialog that another process shows, for the Wine test
// that drives it with real clicks and keys. It stays running and answers one
// request a line on its input, each answer ending with a line ".":
//   show        the dialog's and each control's screen rectangle, check
//               state, focus and text (UTF-8), one per line; "none" when no
//               options dialog is shown
//   focus <id>  moves the focus onto control <id> the way dialog navigation
//               does (WM_NEXTDLGCTL); no key reaches a radio button that is
//               not a tab stop without also clicking it. "done", or "none"
// It ends when its input does.
#include "resources/resource.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

BOOL CALLBACK FindOptionsDialog(HWND window, LPARAM found) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_ABOUT_TEXT)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

std::string Utf8Text(HWND window) {
    wchar_t text[1024] = L"";
    SendMessageW(window, WM_GETTEXT, 1024, LPARAM(text));
    char utf8[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), NULL, NULL);
    std::string escaped;
    for (const char* c = utf8; *c; ++c)
        escaped += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return escaped;
}

void Print(const std::string& line) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, NULL);
}

std::string Rect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    char text[80];
    std::snprintf(text, sizeof(text), "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    return text;
}

void Show(HWND dialog) {
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &gui);
    Print("dialog " + Rect(dialog) + "\n");
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        if (id == 0xFFFF)
            id = -1;
        LRESULT checked = SendMessageA(child, BM_GETCHECK, 0, 0);
        Print("control " + std::to_string(id) + " " + Rect(child) + " " +
              std::to_string(int(checked)) + " " + (gui.hwndFocus == child ? "1" : "0") + " " +
              Utf8Text(child) + "\n");
    }
}

bool MoveFocus(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return false;
    SendMessageA(dialog, WM_NEXTDLGCTL, WPARAM(control), TRUE);
    return true;
}

void Answer(const char* request) {
    HWND dialog = NULL;
    EnumWindows(FindOptionsDialog, LPARAM(&dialog));
    if (!dialog)
        Print("none\n");
    else if (std::strncmp(request, "focus ", 6) == 0)
        Print(MoveFocus(dialog, std::atoi(request + 6)) ? "done\n" : "none\n");
    else
        Show(dialog);
    Print(".\n");
}

} // namespace

int main() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin))
        Answer(line);
    return 0;
}
