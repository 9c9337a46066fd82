// Devices and viewports: the picture and depth buffers, clearing, and the
// copy of the finished picture into the target.
#include "render.h"

#include <algorithm>
#include <cstring>
#include <new>

// The device is made not owning `target`, so its destructor leaves the target alone and the caller
// must keep it alive longer than the device.
RMRESULT IDirect3DRM::CreateDeviceFromTarget(RMRenderTarget* target, IDirect3DRMDevice** out) {
    return CreateDevice(target, false, out);
}

RMRESULT IDirect3DRM::CreateDevice(RMRenderTarget* target, bool owns, IDirect3DRMDevice** out) {
    if (!target || !out)
        return D3DRMERR_BADVALUE;
    RMPixels pixels;
    // The target is locked only to learn its size, pitch and channel masks; nothing is written, so
    // it is unlocked at once.
    if (!target->Lock(&pixels))
        return D3DRMERR_FAILED;
    target->Unlock();
    uint32_t masks[3] = {pixels.redMask, pixels.greenMask, pixels.blueMask};
    // Each mask must be a single channel of 1 to 8 bits, as ChannelOf reports it, lying wholly
    // inside the 16-bit pixel.
    for (uint32_t mask : masks) {
        rmcore::Channel channel = rmcore::ChannelOf(mask);
        if (channel.bits == 0 || channel.bits > 8 || channel.shift + channel.bits > 16)
            return D3DRMERR_BADVALUE;
    }
    // Masks may not share bits, each side is 1 to 8192 pixels, and a line must hold at least
    // `width` 16-bit pixels, because Update copies 2 * width bytes per row.
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]) ||
        pixels.width == 0 || pixels.height == 0 || pixels.width > 8192 || pixels.height > 8192 ||
        pixels.pitch < int32_t(2 * pixels.width))
        return D3DRMERR_BADVALUE;
    auto* device = new (std::nothrow) IDirect3DRMDevice();
    if (!device)
        return D3DRMERR_FAILED;
    device->width = pixels.width;
    device->height = pixels.height;
    std::copy(masks, masks + 3, device->masks);
    // Both buffers start at 0 (black, and a depth of nothing drawn), which keeps the rule that
    // everything outside `drawn`, here empty, holds 0.
    size_t count = size_t(pixels.width) * pixels.height;
    device->colour.assign(count, 0);
    device->depth.assign(count, 0.0f);
    device->target = target;
    device->ownsTarget = owns;
    *out = device;
    return D3DRM_OK;
}

IDirect3DRMDevice::~IDirect3DRMDevice() {
    if (ownsTarget)
        delete target;
}

uint32_t IDirect3DRMDevice::GetWidth() {
    return width;
}

uint32_t IDirect3DRMDevice::GetHeight() {
    return height;
}

// An empty `inner` placed inside `outer` also counts as contained.
static bool Contains(const IDirect3DRMDevice::Rect& outer, const IDirect3DRMDevice::Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Keeps `changed` free of nested rects: one already covered is dropped, and one that covers
// earlier rects replaces them. Rects that only overlap both stay, so their overlap is copied
// twice.
void IDirect3DRMDevice::MarkChanged(const Rect& rect) {
    for (const Rect& known : changed)
        if (Contains(known, rect))
            return;
    changed.erase(std::remove_if(changed.begin(), changed.end(),
                                 [&](const Rect& known) { return Contains(rect, known); }),
                  changed.end());
    changed.push_back(rect);
}

// A width of 0 marks `drawn` as empty, so the first rect is taken as it is; later ones grow the
// bounding box. Example: drawn {10,10,5,5} and rect {0,12,4,4} give right 15 and bottom 16, so
// drawn becomes {0,10,15,6}.
void IDirect3DRMDevice::MarkDrawn(const Rect& rect) {
    if (drawn.width == 0) {
        drawn = rect;
        return;
    }
    uint32_t right = std::max(drawn.x + drawn.width, rect.x + rect.width);
    uint32_t bottom = std::max(drawn.y + drawn.height, rect.y + rect.height);
    drawn.x = std::min(drawn.x, rect.x);
    drawn.y = std::min(drawn.y, rect.y);
    drawn.width = right - drawn.x;
    drawn.height = bottom - drawn.y;
}

void IDirect3DRMDevice::MarkChangedWithin(const Rect& area, const Rect& part) {
    if (!targetHolds)
        MarkChanged(area);
    else if (part.width > 0 && part.height > 0)
        MarkChanged(part);
}

// Copies each changed rect row by row from `colour` into the locked target, then empties the list;
// with nothing changed the target is not locked at all.
RMRESULT IDirect3DRMDevice::Update() {
    if (changed.empty())
        return D3DRM_OK;
    const Rect whole = {0, 0, width, height};
    RMPixels pixels;
    bool locked = target->Lock(&pixels);
    // A target whose size or masks now differ from the device's cannot take the buffer's layout,
    // so it is handled as a failed lock.
    if (locked && (pixels.width != width || pixels.height != height || pixels.redMask != masks[0] ||
                   pixels.greenMask != masks[1] || pixels.blueMask != masks[2])) {
        target->Unlock();
        locked = false;
    }
    if (!locked) {
        // A surface that failed to lock may have lost what it held.
        targetHolds = false;
        // The whole picture is queued, so the next Update that locks copies everything again.
        MarkChanged(whole);
        return D3DRMERR_FAILED;
    }
    for (const Rect& rect : changed) {
        for (uint32_t row = rect.y; row < rect.y + rect.height; ++row)
            std::memcpy(static_cast<uint8_t*>(pixels.pixels) + std::ptrdiff_t(row) * pixels.pitch +
                            2 * size_t(rect.x),
                        colour.data() + size_t(row) * width + rect.x, 2 * size_t(rect.width));
        // Once a rect covering the whole device has been copied, later Clears and Renders need
        // mark only the parts they touched.
        targetHolds = targetHolds || Contains(rect, whole);
    }
    target->Unlock();
    changed.clear();
    return D3DRM_OK;
}

RMRESULT IDirect3DRM::CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera,
                                     uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                     IDirect3DRMViewport** out) {
    // Comparing against device->width - x, rather than adding x + width, keeps the bounds test
    // from wrapping around.
    if (!device || !camera || !out || width == 0 || height == 0 || x >= device->width ||
        y >= device->height || width > device->width - x || height > device->height - y)
        return D3DRMERR_BADVALUE;
    auto* viewport = new (std::nothrow) IDirect3DRMViewport();
    if (!viewport)
        return D3DRMERR_FAILED;
    // The viewport holds a reference to its device and camera until its destructor releases them.
    device->AddRef();
    camera->AddRef();
    viewport->device = device;
    viewport->camera = camera;
    viewport->x = x;
    viewport->y = y;
    viewport->width = width;
    viewport->height = height;
    *out = viewport;
    return D3DRM_OK;
}

IDirect3DRMViewport::~IDirect3DRMViewport() {
    camera->Release();
    device->Release();
}

RMRESULT IDirect3DRMViewport::SetBack(D3DVALUE distance) {
    // Written negated so that a NaN distance is refused too.
    if (!(distance > front) || !std::isfinite(distance))
        return D3DRMERR_BADVALUE;
    back = distance;
    return D3DRM_OK;
}

// Only the overlap with `drawn` is zeroed, since the buffers are already 0 beyond it. Example:
// viewport {0,0,100,100} and drawn {20,30,10,10} zero rows 30 to 39, columns 20 to 29.
RMRESULT IDirect3DRMViewport::Clear() {
    IDirect3DRMDevice::Rect area = {x, y, width, height};
    const IDirect3DRMDevice::Rect& drawn = device->drawn;
    uint32_t left = std::max(x, drawn.x), top = std::max(y, drawn.y);
    uint32_t right = std::min(x + width, drawn.x + drawn.width);
    uint32_t bottom = std::min(y + height, drawn.y + drawn.height);
    for (uint32_t row = top; row < bottom && left < right; ++row) {
        size_t at = size_t(row) * device->width + left;
        std::fill_n(device->colour.begin() + std::ptrdiff_t(at), right - left, uint16_t(0));
        std::fill_n(device->depth.begin() + std::ptrdiff_t(at), right - left, 0.0f);
    }
    // `drawn` is emptied only when this viewport covers all of it; otherwise the bound stays,
    // still true though looser.
    if (Contains(area, drawn))
        device->drawn = {0, 0, 0, 0};
    device->MarkChangedWithin(area,
                              left < right && top < bottom
                                  ? IDirect3DRMDevice::Rect{left, top, right - left, bottom - top}
                                  : IDirect3DRMDevice::Rect{0, 0, 0, 0});
    return D3DRM_OK;
}

RMRESULT IDirect3DRMViewport::Render(IDirect3DRMFrame* scene) {
    if (!scene)
        return D3DRMERR_BADVALUE;
    // The inverted world placement of the camera takes world coordinates into the camera's, and
    // drawing is clipped to the viewport's rectangle of the device buffers.
    rmcore::View view{rmcore::Invert(rmcore::WorldOf(camera)),
                      front,
                      back,
                      field,
                      {device->colour.data(), device->depth.data(), device->width, int32_t(x),
                       int32_t(y), int32_t(x + width), int32_t(y + height)},
                      {device->masks[0], device->masks[1], device->masks[2]}};
    // The pixels DrawScene wrote widen `drawn`, so a later Clear knows to zero them.
    const rmcore::RasterBounds bounds = rmcore::DrawScene(view, scene);
    IDirect3DRMDevice::Rect drawn = {0, 0, 0, 0};
    if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
        drawn = {uint32_t(bounds.left), uint32_t(bounds.top), uint32_t(bounds.right - bounds.left),
                 uint32_t(bounds.bottom - bounds.top)};
        device->MarkDrawn(drawn);
    }
    // As in Clear: the whole viewport is marked until the target holds the picture, after that
    // only the drawn part.
    device->MarkChangedWithin({x, y, width, height}, drawn);
    return D3DRM_OK;
}
