// Replaces the global nothrow operator new, with which the engine makes its
// objects; what it gives is freed by the standard operator delete.
#include "viewport_allocation.h"

#include "rmengine/rm.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failViewportAllocations && size == sizeof(IDirect3DRMViewport))
        return nullptr;
    return std::malloc(size ? size : 1);
}
