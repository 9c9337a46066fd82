// The emblem scene's numbers: where the camera starts, the lights, the
// emblem's material, colour and spin, and the viewport's depth. The saver
// builds its scene from them and the preview generator renders its still
// with them, so the two cannot drift apart.
#pragma once
#include "rmengine/rm.h"

constexpr D3DVECTOR kCameraStart = {0.0f, 1.0f, -12.0f};
constexpr D3DVALUE kBackPlane = 5000.0f;

// A parallel-point light in front of the emblem and a strong ambient, so the
// texture reads at every angle of the spin.
constexpr D3DVECTOR kEmblemLightPosition = {0.0f, 0.0f, -10.0f};
constexpr D3DVALUE kEmblemLightLevel = 0.6f;
constexpr D3DVALUE kAmbientLightLevel = 0.7f;

constexpr D3DVALUE kEmblemMaterialPower = 5.0f;
constexpr D3DVALUE kEmblemEmissiveLevel = 0.3f;
constexpr D3DVALUE kEmblemFaceLevel = 0.8f;
constexpr uint32_t kEmblemTextureColours = 256;

// Radians a time step about a tilted axis, given in the scene's coordinates.
constexpr D3DVECTOR kEmblemSpinAxis = {1.0f, -0.5f, 0.5f};
constexpr D3DVALUE kEmblemSpinAngle = 0.07f;
