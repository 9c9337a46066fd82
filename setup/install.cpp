// Installation: writes the carried screensaver into the chosen directory.
#include "setup.h"

#include "resource.h"
#include "texts.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <direct.h>

namespace {

struct Payload {
    const void* bytes;
    DWORD size;
};

bool EnterTargetDirectory(const wchar_t* path) {
    // An empty field would leave the current directory as it is; it names no
    // directory, so nothing is written.
    return path[0] != L'\0' && _wchdir(path) == 0;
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

bool WriteSaverFile(const Payload& payload) {
    // Truncating makes a longer earlier kelto.scr end up as exactly the payload.
    int file = _wopen(L"kelto.scr", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_SEQUENTIAL | _O_BINARY,
                      _S_IREAD | _S_IWRITE);
    if (file == -1)
        return false;
    int written = _write(file, payload.bytes, unsigned(payload.size));
    int closed = _close(file);
    return written == int(payload.size) && closed == 0;
}

void ReportFailure(HWND dialog, const wchar_t* what) {
    MessageBoxW(dialog, what, CurrentTexts().failureCaption, MB_OK | MB_ICONERROR);
}

} // namespace

void InstallSaver(HWND dialog) {
    wchar_t path[260];
    GetDlgItemTextW(dialog, IDC_PATH, path, 260);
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
