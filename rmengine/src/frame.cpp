// Frames: the scene hierarchy, each frame placed in its parent's coordinates
// and turned by its own constant spin at every Move.
#include "internal.h"

#include <algorithm>

using rmcore::Renderer;
using rmcore::Transform;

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

static void Rotate(const double q[4], const double v[3], double out[3]) {
    double m[3][3];
    rmcore::QuaternionToMatrix(q, m);
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

static void RotateBack(const double q[4], const double v[3], double out[3]) {
    double m[3][3];
    rmcore::QuaternionToMatrix(q, m);
    for (int r = 0; r < 3; ++r)
        out[r] = m[0][r] * v[0] + m[1][r] * v[1] + m[2][r] * v[2];
}

void IDirect3DRMFrame::ToWorld(const double local[3], double world[3]) const {
    double inParent[3];
    Rotate(orientation, local, inParent);
    for (int i = 0; i < 3; ++i)
        inParent[i] += position[i];
    if (parent)
        parent->ToWorld(inParent, world);
    else
        std::copy(inParent, inParent + 3, world);
}

void IDirect3DRMFrame::FromWorld(const double world[3], double local[3]) const {
    double inParent[3];
    if (parent)
        parent->FromWorld(world, inParent);
    else
        std::copy(world, world + 3, inParent);
    for (int i = 0; i < 3; ++i)
        inParent[i] -= position[i];
    RotateBack(orientation, inParent, local);
}

void IDirect3DRMFrame::DirectionToWorld(const double local[3], double world[3]) const {
    double inParent[3];
    Rotate(orientation, local, inParent);
    if (parent)
        parent->DirectionToWorld(inParent, world);
    else
        std::copy(inParent, inParent + 3, world);
}

void IDirect3DRMFrame::DirectionFromWorld(const double world[3], double local[3]) const {
    double inParent[3];
    if (parent)
        parent->DirectionFromWorld(world, inParent);
    else
        std::copy(world, world + 3, inParent);
    RotateBack(orientation, inParent, local);
}

static bool Finite(double a, double b, double c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// A null reference means the coordinates of the root of the hierarchy.
RMRESULT IDirect3DRMFrame::SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y,
                                       D3DVALUE z) {
    if (!Finite(x, y, z))
        return D3DRMERR_BADVALUE;
    double given[3] = {x, y, z}, world[3];
    if (reference)
        reference->ToWorld(given, world);
    else
        std::copy(given, given + 3, world);
    if (parent)
        parent->FromWorld(world, position);
    else
        std::copy(world, world + 3, position);
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    double origin[3] = {0, 0, 0}, world[3], result[3];
    ToWorld(origin, world);
    if (reference)
        reference->FromWorld(world, result);
    else
        std::copy(world, world + 3, result);
    *out = {float(result[0]), float(result[1]), float(result[2])};
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y,
                                       D3DVALUE z, D3DVALUE angle) {
    if (!Finite(x, y, z) || !std::isfinite(angle))
        return D3DRMERR_BADVALUE;
    double given[3] = {x, y, z}, world[3], inParent[3];
    if (reference)
        reference->DirectionToWorld(given, world);
    else
        std::copy(given, given + 3, world);
    if (parent)
        parent->DirectionFromWorld(world, inParent);
    else
        std::copy(world, world + 3, inParent);
    double length = std::sqrt(inParent[0] * inParent[0] + inParent[1] * inParent[1] +
                              inParent[2] * inParent[2]);
    if (!(length > 1e-12))
        return D3DRMERR_BADVALUE;
    for (int i = 0; i < 3; ++i)
        axis[i] = inParent[i] / length;
    theta = angle;
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* outAxis,
                                       D3DVALUE* outTheta) {
    if (!outAxis || !outTheta)
        return D3DRMERR_BADVALUE;
    double world[3], result[3];
    if (parent)
        parent->DirectionToWorld(axis, world);
    else
        std::copy(axis, axis + 3, world);
    if (reference)
        reference->DirectionFromWorld(world, result);
    else
        std::copy(world, world + 3, result);
    *outAxis = {float(result[0]), float(result[1]), float(result[2])};
    *outTheta = float(theta);
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction,
                                          D3DVECTOR* up) {
    if (!direction || !up)
        return D3DRMERR_BADVALUE;
    const double localZ[3] = {0, 0, 1}, localY[3] = {0, 1, 0};
    const double* locals[2] = {localZ, localY};
    D3DVECTOR* outs[2] = {direction, up};
    for (int i = 0; i < 2; ++i) {
        double world[3], result[3];
        DirectionToWorld(locals[i], world);
        if (reference)
            reference->DirectionFromWorld(world, result);
        else
            std::copy(world, world + 3, result);
        *outs[i] = {float(result[0]), float(result[1]), float(result[2])};
    }
    return D3DRM_OK;
}

RMRESULT IDirect3DRMFrame::Move(D3DVALUE delta) {
    if (!std::isfinite(delta))
        return D3DRMERR_BADVALUE;
    MoveTree(delta);
    return D3DRM_OK;
}

void IDirect3DRMFrame::MoveTree(double delta) {
    if (theta != 0.0) {
        double half = 0.5 * theta * delta, s = std::sin(half);
        double r[4] = {std::cos(half), axis[0] * s, axis[1] * s, axis[2] * s};
        const double* q = orientation;
        double next[4] = {r[0] * q[0] - r[1] * q[1] - r[2] * q[2] - r[3] * q[3],
                          r[0] * q[1] + r[1] * q[0] + r[2] * q[3] - r[3] * q[2],
                          r[0] * q[2] - r[1] * q[3] + r[2] * q[0] + r[3] * q[1],
                          r[0] * q[3] + r[1] * q[2] - r[2] * q[1] + r[3] * q[0]};
        // Hours of small steps must not let the orientation drift off a rotation.
        double norm = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] +
                                next[3] * next[3]);
        for (int i = 0; i < 4; ++i)
            orientation[i] = next[i] / norm;
    }
    for (IDirect3DRMFrame* child : children)
        child->MoveTree(delta);
}

namespace rmcore {

Transform Renderer::LocalOf(const IDirect3DRMFrame* frame) {
    Transform local;
    QuaternionToMatrix(frame->orientation, local.m);
    std::copy(frame->position, frame->position + 3, local.t);
    return local;
}

Transform Renderer::WorldOf(const IDirect3DRMFrame* frame) {
    Transform world = LocalOf(frame);
    for (const IDirect3DRMFrame* up = frame->parent; up; up = up->parent)
        world = Compose(LocalOf(up), world);
    return world;
}

} // namespace rmcore
