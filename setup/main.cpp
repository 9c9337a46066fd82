// Entry point of the setup program.
#include "setup.h"

#include "resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    LoadStringW(instance, IDS_OWNER_TITLE, ownerTitle, 100);
    LoadStringW(instance, IDS_OWNER_CLASS, ownerClassName, 100);
    RegisterOwnerClass(instance);
    if (!RunSetupDialog(instance))
        return 0;
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (TranslateAcceleratorW(message.hwnd, accelerators, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // GetMessage fails (-1) only on a broken queue; the exit code stays 0 then too.
    return got == 0 ? int(message.wParam) : 0;
}
