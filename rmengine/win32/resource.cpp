// Finds `.x` files among a module's resources.
#include "../src/internal.h"

#include <windows.h>

bool rmcore::FindProgramResource(const D3DRMLOADRESOURCE& where, const uint8_t** data,
                                 size_t* size) {
    HMODULE module = static_cast<HMODULE>(where.hModule);
    if (!module)
        module = GetModuleHandleA(nullptr);
    // FindResource matches type and name strings without regard to case.
    HRSRC found = FindResourceA(module, where.lpName, where.lpType);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    DWORD bytes = SizeofResource(module, found);
    const void* locked = loaded ? LockResource(loaded) : nullptr;
    if (!locked)
        return false;
    *data = static_cast<const uint8_t*>(locked);
    *size = bytes;
    return true;
}
