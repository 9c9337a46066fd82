// Binds devices and textures to DirectDraw surfaces through Lock and Unlock.
#include "../src/internal.h"

#include <windows.h>
#include <ddraw.h>

#include <new>

namespace {

// Accepts only a lock of a 16-bit RGB surface that returned a pixel pointer; on false, out is left
// unchanged.
bool DescribeLocked(const DDSURFACEDESC& desc, RMPixels* out) {
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    if (!(format.dwFlags & DDPF_RGB) || format.dwRGBBitCount != 16 || !desc.lpSurface)
        return false;
    *out = {desc.lpSurface,    int32_t(desc.lPitch), desc.dwWidth,     desc.dwHeight,
            format.dwRBitMask, format.dwGBitMask,    format.dwBBitMask};
    return true;
}

// Takes its own reference to the surface in the constructor and drops it in the destructor, so the
// surface stays alive as long as the target does.
class SurfaceTarget : public RMRenderTarget {
  public:
    explicit SurfaceTarget(IDirectDrawSurface* surface) : surface(surface) { surface->AddRef(); }
    ~SurfaceTarget() override { surface->Release(); }

    bool Lock(RMPixels* out) override {
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof(desc);
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK)
            return false;
        // Kept so that Unlock passes back the same pointer this lock returned.
        locked = desc.lpSurface;
        if (DescribeLocked(desc, out))
            return true;
        // A lock that succeeded but has an unusable format is undone before returning false, so
        // the surface is not left locked.
        Unlock();
        return false;
    }

    void Unlock() override { surface->Unlock(locked); }

  private:
    IDirectDrawSurface* surface;
    void* locked = nullptr;
};

} // namespace

// The DirectDraw object and driver are not needed: the engine draws in
// software into whatever the surface's lock hands out.
RMRESULT IDirect3DRM::CreateDeviceFromSurface(_GUID*, IDirectDraw*, IDirectDrawSurface* surface,
                                              IDirect3DRMDevice** out) {
    if (!surface || !out)
        return D3DRMERR_BADVALUE;
    // A failed allocation becomes D3DRMERR_FAILED here rather than an exception.
    auto* target = new (std::nothrow) SurfaceTarget(surface);
    if (!target)
        return D3DRMERR_FAILED;
    RMRESULT result = CreateDevice(target, true, out);
    // When device creation fails, this function deletes the target, which releases its surface
    // reference.
    if (result < 0)
        delete target;
    return result;
}

RMRESULT IDirect3DRM::CreateTextureFromSurface(IDirectDrawSurface* surface,
                                               IDirect3DRMTexture** out) {
    if (!surface || !out)
        return D3DRMERR_BADVALUE;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
        return D3DRMERR_FAILED;
    RMPixels picture;
    RMRESULT result =
        DescribeLocked(desc, &picture) ? CreateTextureFromPixels(picture, out) : D3DRMERR_BADVALUE;
    // Runs whether or not the format was accepted, so every successful lock is released.
    surface->Unlock(desc.lpSurface);
    return result;
}
