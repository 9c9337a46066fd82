// Installation: writes the carried screensaver into the chosen directory.
#include "setup.h"

#include "resource.h"
#include "texts.h"

#include <fcntl.h>
#include <io.h>
#include <direct.h>

#include <cwchar>
#include <string>

namespace {

// The payload is first written to a new file beside kelto.scr, which
// GetTempFileName names from this prefix: "kelFFFF.tmp" at the longest.
const wchar_t kNewFilePrefix[] = L"kel";
const size_t kLongestName = sizeof "kelFFFF.tmp" - 1;
// Every file is written as "<directory>\<name>", and that path, separator and
// terminating null included, has to fit in MAX_PATH.
const size_t kLongestDirectory = MAX_PATH - 2 - kLongestName;

struct Payload {
    const void* bytes;
    DWORD size;
};

std::wstring ReadPathField(HWND dialog) {
    HWND field = GetDlgItem(dialog, IDC_PATH);
    std::wstring path(size_t(GetWindowTextLengthW(field)) + 1, L'\0');
    path.resize(size_t(GetWindowTextW(field, &path[0], int(path.size()))));
    return path;
}

// What counts is the whole path the text names: a relative path grows by the
// current directory, one with ".." may shrink. A text that names no path at
// all is left to the directory change to refuse.
bool FitsPathLimit(const std::wstring& path) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    return needed == 0 || needed - 1 <= kLongestDirectory;
}

bool EnterTargetDirectory(const std::wstring& path) {
    // An empty field would leave the current directory as it is; it names no
    // directory, so nothing is written.
    return !path.empty() && _wchdir(path.c_str()) == 0;
}

bool FindPayload(Payload* payload) {
    HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCEW(IDR_PAYLOAD), L"dat");
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(appInstance, found);
    payload->bytes = loaded ? LockResource(loaded) : nullptr;
    payload->size = SizeofResource(appInstance, found);
    return payload->bytes != nullptr && payload->size != 0;
}

bool WriteNewFile(const wchar_t* name, const Payload& payload) {
    int file = _wopen(name, _O_WRONLY | _O_TRUNC | _O_SEQUENTIAL | _O_BINARY);
    if (file == -1)
        return false;
    int written = _write(file, payload.bytes, unsigned(payload.size));
    int flushed = _commit(file);
    int closed = _close(file);
    return written == int(payload.size) && flushed == 0 && closed == 0;
}

// A write that fails part way (a full disk) must not cost the user the
// kelto.scr that worked: the payload goes into a new file, which replaces
// kelto.scr in one step only once it is complete on the disk.
bool WriteSaverFile(const Payload& payload) {
    wchar_t newFile[MAX_PATH];
    if (!GetTempFileNameW(L".", kNewFilePrefix, 0, newFile))
        return false;
    if (WriteNewFile(newFile, payload) &&
        MoveFileExW(newFile, L"kelto.scr", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(newFile);
    return false;
}

void ReportFailure(HWND dialog, const wchar_t* what) {
    MessageBoxW(dialog, what, CurrentTexts().failureCaption, MB_OK | MB_ICONERROR);
}

void ReportPathTooLong(HWND dialog) {
    wchar_t message[256];
    std::swprintf(message, 256, CurrentTexts().pathTooLong, unsigned(kLongestDirectory));
    ReportFailure(dialog, message);
}

} // namespace

void InstallSaver(HWND dialog) {
    std::wstring path = ReadPathField(dialog);
    // A path cut to fit would name another, shorter directory.
    if (!FitsPathLimit(path)) {
        ReportPathTooLong(dialog);
        return;
    }
    if (!EnterTargetDirectory(path)) {
        ReportFailure(dialog, CurrentTexts().directoryMissing);
        return;
    }
    Payload payload;
    if (!FindPayload(&payload)) {
        ReportFailure(dialog, CurrentTexts().payloadMissing);
        return;
    }
    if (!WriteSaverFile(payload)) {
        ReportFailure(dialog, CurrentTexts().writeFailed);
        return;
    }
    DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_RESULT), dialog, ResultDlgProc, 0);
}
