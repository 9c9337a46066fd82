// Reads the setup program's windows from outside, as a test sees them. It
// stays running and answers one request a line on its input, so that a test
// can ask many times without starting a program each time:
//   <class>[TAB<face>TAB<points>]
// lists every top-level window of the class with its controls, as one JSON
// object a line, texts in UTF-8, then a line with the keyboard focus and the
// frame sizes, then a line ".". Given a font as well (face and point size, as
// a dialog template names it), every control also reports the size its text
// takes in that font, and every window the width of its caption in the
// caption font. It ends when its input does.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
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

// A font made from a template's face and point size the way the dialog
// manager makes it; a font handle of another process is no use here.
HFONT CreateTemplateFont(const wchar_t* face, int points) {
    HDC screen = GetDC(nullptr);
    int pixels = MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE, face);
}

HFONT CreateCaptionFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfCaptionFont);
}

// The size of the text as the control lays it out: plain static text wraps at
// the control's width, every other control keeps its lines as they are.
SIZE MeasureText(HWND control, const wchar_t* text, const wchar_t* className, HFONT font) {
    RECT client;
    GetClientRect(control, &client);
    DWORD type = DWORD(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK;
    bool wraps = lstrcmpiW(className, L"Static") == 0 && type <= SS_RIGHT;
    RECT box = {0, 0, wraps ? client.right : 0, 0};
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    DrawTextW(screen, text, -1, &box, DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0));
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

std::string SizeJson(const char* name, SIZE size) {
    char out[64];
    std::snprintf(out, sizeof out, ", \"%s\": [%ld, %ld]", name, size.cx, size.cy);
    return out;
}

std::string Describe(HWND window, HFONT font) {
    wchar_t text[4096] = L"", className[256] = L"";
    // WM_GETTEXT reaches across processes; GetWindowText would not for controls.
    SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    GetClassNameW(window, className, 256);
    RECT r, client;
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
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
    std::string out =
        "\"class\": " + Json(Utf8(className)) + ", \"text\": " + Json(Utf8(text)) + ", " + numbers;
    if (font)
        out += SizeJson("text_size", MeasureText(window, text, className, font));
    return out;
}

struct Listing {
    const wchar_t* wantedClass;
    HFONT font;
    HFONT captionFont;
    std::string lines;
};

struct Children {
    HFONT font;
    std::string list;
};

BOOL CALLBACK AddChild(HWND child, LPARAM param) {
    Children* children = reinterpret_cast<Children*>(param);
    if (!children->list.empty())
        children->list += ", ";
    children->list += "{" + Describe(child, children->font) + "}";
    return TRUE;
}

SIZE MeasureCaption(HWND window, HFONT captionFont) {
    wchar_t title[1024] = L"";
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(title));
    SIZE size{};
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, captionFont);
    GetTextExtentPoint32W(screen, title, lstrlenW(title), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

BOOL CALLBACK AddTopLevel(HWND window, LPARAM param) {
    Listing* listing = reinterpret_cast<Listing*>(param);
    wchar_t className[256] = L"";
    GetClassNameW(window, className, 256);
    if (listing->wantedClass && lstrcmpW(className, listing->wantedClass) != 0)
        return TRUE;
    Children children{listing->font, ""};
    EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&children));
    HWND owner = GetWindow(window, GW_OWNER);
    wchar_t ownerClass[256] = L"";
    if (owner)
        GetClassNameW(owner, ownerClass, 256);
    std::string caption =
        listing->font ? SizeJson("caption_size", MeasureCaption(window, listing->captionFont)) : "";
    listing->lines += "{" + Describe(window, nullptr) + caption +
                      ", \"owner_class\": " + Json(Utf8(ownerClass)) + ", \"children\": [" +
                      children.list + "]}\n";
    return TRUE;
}

std::wstring Wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    out.resize(out.size() - 1);
    return out;
}

std::vector<std::wstring> SplitRequest(const std::string& line) {
    std::vector<std::wstring> words;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        words.push_back(Wide(line.substr(start, tab - start)));
        start = tab + 1;
    }
    words.push_back(Wide(line.substr(start)));
    return words;
}

void Answer(const std::vector<std::wstring>& request) {
    Listing listing{request[0].c_str(), nullptr, nullptr, ""};
    if (request.size() == 3) {
        listing.font = CreateTemplateFont(request[1].c_str(), _wtoi(request[2].c_str()));
        listing.captionFont = CreateCaptionFont();
    }
    EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&listing));
    HWND focus = nullptr;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(0, &info))
        focus = info.hwndFocus;
    std::printf("%s{\"focus_id\": %d, \"frame\": %d, \"caption\": %d, \"caption_button\": %d}\n.\n",
                listing.lines.c_str(), focus ? GetDlgCtrlID(focus) : 0,
                GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYCAPTION),
                GetSystemMetrics(SM_CXSIZE));
    std::fflush(stdout);
    if (listing.font) {
        DeleteObject(listing.font);
        DeleteObject(listing.captionFont);
    }
}

} // namespace

int main() {
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string request(line);
        while (!request.empty() && (request.back() == '\n' || request.back() == '\r'))
            request.pop_back();
        Answer(SplitRequest(request));
    }
    return 0;
}
