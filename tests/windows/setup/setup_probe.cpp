// Reads the setup program's windows from outside, as a test sees them: every
// top-level window of the class given (all when none is given), with its
// controls, as one JSON object a line, texts in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The first call measures the text, terminator included, because of the length -1. A failed
// measure (size 0) still gets a one-byte buffer, which ends up as an empty string. For example,
// L"OK" measures 3 and yields "OK".
std::string Utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    // Drops the terminator that the measured size counted.
    out.resize(out.size() - 1);
    return out;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Returns fields without the surrounding braces, so callers can append owner and children fields
// to the same object.
std::string Describe(HWND window) {
    wchar_t text[4096] = L"", className[256] = L"";
    // WM_GETTEXT reaches across processes; GetWindowText would not for controls.
    SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    GetClassNameW(window, className, 256);
    RECT r, client;
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
    // Converts the client rectangle's two corners to screen coordinates, so they compare directly
    // with the window rectangle.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  "\"id\": %d, \"style\": %lu, \"exstyle\": %lu, \"rect\": [%ld, %ld, %ld, %ld], "
                  "\"client\": [%ld, %ld, %ld, %ld], "
                  "\"visible\": %s, \"enabled\": %s, \"iconic\": %s",
                  GetDlgCtrlID(window),
                  static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)), r.left, r.top,
                  r.right, r.bottom, client.left, client.top, client.right, client.bottom,
                  IsWindowVisible(window) ? "true" : "false",
                  IsWindowEnabled(window) ? "true" : "false", IsIconic(window) ? "true" : "false");
    return "\"class\": " + Json(Utf8(className)) + ", \"text\": " + Json(Utf8(text)) + ", " +
           numbers;
}

// A null wantedClass lists every top-level window. lines gathers one JSON object per line, each
// ending in a newline.
struct Listing {
    const wchar_t* wantedClass;
    std::string lines;
};

BOOL CALLBACK AddChild(HWND child, LPARAM param) {
    std::string* children = reinterpret_cast<std::string*>(param);
    // Puts a comma before every child except the first.
    if (!children->empty())
        *children += ", ";
    *children += "{" + Describe(child) + "}";
    return TRUE;
}

BOOL CALLBACK AddTopLevel(HWND window, LPARAM param) {
    Listing* listing = reinterpret_cast<Listing*>(param);
    wchar_t className[256] = L"";
    GetClassNameW(window, className, 256);
    if (listing->wantedClass && lstrcmpW(className, listing->wantedClass) != 0)
        return TRUE;
    std::string children;
    // EnumChildWindows visits descendants at every depth, so grandchildren appear in the same flat
    // list as children.
    EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&children));
    HWND owner = GetWindow(window, GW_OWNER);
    wchar_t ownerClass[256] = L"";
    // A window without an owner reports an empty owner class.
    if (owner)
        GetClassNameW(owner, ownerClass, 256);
    listing->lines += "{" + Describe(window) + ", \"owner_class\": " + Json(Utf8(ownerClass)) +
                      ", \"children\": [" + children + "]}\n";
    return TRUE;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The first argument, when given, is the class filter.
    Listing listing{argc > 1 ? argv[1] : nullptr, ""};
    EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&listing));
    HWND focus = nullptr;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Thread 0 asks about the foreground thread; focus_id stays 0 when no window has the focus.
    if (GetGUIThreadInfo(0, &info))
        focus = info.hwndFocus;
    // The last line: the keyboard focus and the frame sizes a test needs to
    // find the caption buttons.
    std::printf("%s{\"focus_id\": %d, \"frame\": %d, \"caption\": %d, \"caption_button\": %d}\n",
                listing.lines.c_str(), focus ? GetDlgCtrlID(focus) : 0,
                GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYCAPTION),
                GetSystemMetrics(SM_CXSIZE));
    return 0;
}
