// Reference counting, the factory object, and the small objects with no
// behaviour of their own: materials and lights.
#include "internal.h"

#include <new>

// Returns the count after the increment.
uint32_t IDirect3DRMObject::AddRef() {
    return ++references;
}

// The count is kept in a local because `this` may already be deleted when it is returned. A result
// of 0 means the object is gone.
uint32_t IDirect3DRMObject::Release() {
    uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

// Allocation failure leaves `*out` null and returns D3DRMERR_FAILED.
RMRESULT Direct3DRMCreate(IDirect3DRM** out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = new (std::nothrow) IDirect3DRM();
    return *out ? D3DRM_OK : D3DRMERR_FAILED;
}

// The placement is allocated first; if either allocation fails, no frame is made. A frame given a
// parent gets an extra reference that the parent holds. The parent's destructor drops that
// reference and clears the child's `parent`, so the caller's own reference stays valid.
RMRESULT IDirect3DRM::CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    std::unique_ptr<rmcore::Placement> placement(new (std::nothrow) rmcore::Placement);
    auto* frame = placement ? new (std::nothrow) IDirect3DRMFrame(std::move(placement)) : nullptr;
    if (!frame)
        return D3DRMERR_FAILED;
    if (parent) {
        frame->parent = parent;
        frame->AddRef();
        parent->children.push_back(frame);
    }
    *out = frame;
    return D3DRM_OK;
}

RMRESULT IDirect3DRM::CreateMeshBuilder(IDirect3DRMMeshBuilder** out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = new (std::nothrow) IDirect3DRMMeshBuilder();
    return *out ? D3DRM_OK : D3DRMERR_FAILED;
}

// A NaN power fails the `>=` test, so it is rejected before the isfinite check.
RMRESULT IDirect3DRM::CreateMaterial(D3DVALUE power, IDirect3DRMMaterial** out) {
    if (!out || !(power >= 0.0f) || !std::isfinite(power))
        return D3DRMERR_BADVALUE;
    *out = new (std::nothrow) IDirect3DRMMaterial(power);
    return *out ? D3DRM_OK : D3DRMERR_FAILED;
}

// Each channel must lie in [0, 1]. NaN fails every comparison, so it is rejected.
static bool IsColour(float red, float green, float blue) {
    return red >= 0.0f && red <= 1.0f && green >= 0.0f && green <= 1.0f && blue >= 0.0f &&
           blue <= 1.0f;
}

RMRESULT IDirect3DRM::CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE red, D3DVALUE green,
                                     D3DVALUE blue, IDirect3DRMLight** out) {
    if (!out || !IsColour(red, green, blue))
        return D3DRMERR_BADVALUE;
    // Flat shading lights a whole face with one direction, which suits lights
    // of parallel rays; point and spot lights are not offered.
    if (type != D3DRMLIGHT_AMBIENT && type != D3DRMLIGHT_DIRECTIONAL &&
        type != D3DRMLIGHT_PARALLELPOINT)
        return D3DRMERR_BADVALUE;
    *out = new (std::nothrow) IDirect3DRMLight(type, red, green, blue);
    return *out ? D3DRM_OK : D3DRMERR_FAILED;
}

// Read back through PrivateAccess::MaterialOf, where a null material counts as no emission.
RMRESULT IDirect3DRMMaterial::SetEmissive(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
    if (!IsColour(red, green, blue))
        return D3DRMERR_BADVALUE;
    emissive[0] = red;
    emissive[1] = green;
    emissive[2] = blue;
    return D3DRM_OK;
}

RMRESULT IDirect3DRMMaterial::SetSpecular(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
    if (!IsColour(red, green, blue))
        return D3DRMERR_BADVALUE;
    specular[0] = red;
    specular[1] = green;
    specular[2] = blue;
    return D3DRM_OK;
}
