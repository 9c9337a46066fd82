// Frames: the scene hierarchy, each frame placed in its parent's coordinates
// and turned by its own constant spin at every Move.
#include "internal.h"

#include <algorithm>

using rmcore::Placement;
using rmcore::PrivateAccess;
using rmcore::Vec3d;

IDirect3DRMFrame::~IDirect3DRMFrame() {
    for (IDirect3DRMFrame* child : children) {
        child->parent = nullptr;
        child->Release();
    }
    for (IDirect3DRMVisual* visual : visuals)
        visual->Release();
    for (IDirect3DRMLight* light : lights)
        light->Release();
}

RMRESULT IDirect3DRMFrame::AddVisual(IDirect3DRMVisual* visual) {
    // Meshes are what the renderer draws; a builder is drawn through CreateMesh.
    if (!dynamic_cast<IDirect3DRMMesh*>(visual))
        return D3DRMERR_BADVALUE;
    if (std::find(visuals.begin(), visuals.end(), visual) != visuals.end())
        return D3DRM_OK;
    visual->AddRef();
    visuals.push_back(visual);
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::AddLight(IDirect3DRMLight* light) {
    if (!light)
        return D3DRMERR_BADVALUE;
    if (std::find(lights.begin(), lights.end(), light) != lights.end())
        return D3DRM_OK;
    light->AddRef();
    lights.push_back(light);
    return D3DRM_OK;
}

namespace {

// A point moves with each frame's position and turns with it; a direction
// only turns.
enum class Carry { kPoint, kDirection };

// Between a frame's coordinates and the root's, one placement at a time; a
// null frame stands for the root's coordinates. Back from the root, a
// placement is undone as it is: the move, then the turn.
Vec3d ToRoot(const IDirect3DRMFrame* frame, Vec3d v, Carry carry) {
    for (; frame; frame = frame->GetParent())
        v = carry == Carry::kPoint ? ApplyPoint(rmcore::LocalOf(frame), v)
                                   : ApplyDirection(rmcore::LocalOf(frame), v);
    return v;
}

Vec3d FromRoot(const IDirect3DRMFrame* frame, Vec3d v, Carry carry) {
    if (!frame)
        return v;
    const Placement& placed = PrivateAccess::PlacementOf(frame);
    v = FromRoot(frame->GetParent(), v, carry);
    return rmcore::Rotate(Conjugate(placed.orientation),
                          carry == Carry::kPoint ? v - placed.position : v);
}

// `v`, given in `from`'s coordinates, in `to`'s.
Vec3d Convert(Vec3d v, const IDirect3DRMFrame* from, const IDirect3DRMFrame* to, Carry carry) {
    return FromRoot(to, ToRoot(from, v, carry), carry);
}

D3DVECTOR ToD3D(Vec3d v) {
    return {float(v.x), float(v.y), float(v.z)};
}

bool Finite(double a, double b, double c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

} // namespace

IDirect3DRMFrame::IDirect3DRMFrame(std::unique_ptr<Placement> placement)
    : placement(std::move(placement)) {}

// A null reference means the coordinates of the root of the hierarchy.
RMRESULT IDirect3DRMFrame::SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y,
                                       D3DVALUE z) {
    if (!Finite(x, y, z))
        return D3DRMERR_BADVALUE;
    placement->position = Convert(Vec3d{x, y, z}, reference, parent, Carry::kPoint);
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = ToD3D(Convert(Vec3d{}, this, reference, Carry::kPoint));
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y,
                                       D3DVALUE z, D3DVALUE angle) {
    if (!Finite(x, y, z) || !std::isfinite(angle))
        return D3DRMERR_BADVALUE;
    Vec3d inParent = Convert(Vec3d{x, y, z}, reference, parent, Carry::kDirection);
    double length = rmcore::Length(inParent);
    if (!(length > 1e-12))
        return D3DRMERR_BADVALUE;
    placement->axis = inParent / length;
    placement->theta = angle;
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* outAxis,
                                       D3DVALUE* outTheta) {
    if (!outAxis || !outTheta)
        return D3DRMERR_BADVALUE;
    *outAxis = ToD3D(Convert(placement->axis, parent, reference, Carry::kDirection));
    *outTheta = float(placement->theta);
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction,
                                          D3DVECTOR* up) {
    if (!direction || !up)
        return D3DRMERR_BADVALUE;
    *direction = ToD3D(Convert(Vec3d{0, 0, 1}, this, reference, Carry::kDirection));
    *up = ToD3D(Convert(Vec3d{0, 1, 0}, this, reference, Carry::kDirection));
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::Move(D3DVALUE delta) {
    if (!std::isfinite(delta))
        return D3DRMERR_BADVALUE;
    MoveTree(delta);
    return D3DRM_OK;
}

void IDirect3DRMFrame::MoveTree(double delta) {
    // Renormalised at every step: hours of small steps must not let the
    // orientation drift off a rotation.
    if (placement->theta != 0.0)
        placement->orientation = Normalize(TurnAbout(placement->axis, placement->theta * delta) *
                                           placement->orientation);
    for (IDirect3DRMFrame* child : children)
        child->MoveTree(delta);
}

namespace rmcore {

Transform LocalOf(const IDirect3DRMFrame* frame) {
    const Placement& placed = PrivateAccess::PlacementOf(frame);
    return Placed(placed.orientation, placed.position);
}

Transform WorldOf(const IDirect3DRMFrame* frame) {
    Transform world = LocalOf(frame);
    for (const IDirect3DRMFrame* up = frame->GetParent(); up; up = up->GetParent())
        world = Compose(LocalOf(up), world);
    return world;
}

} // namespace rmcore
