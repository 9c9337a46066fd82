// The saver's emblem scene drawn twice: by our engine as the saver builds it
// from the asset files, and by Mesa from the generator's own mesh, the
// texture picture, and the scene's lights, material and camera; and the
// comparison of the two pictures.
#pragma once
#include "emblem_stage.h"
#include "mesa_reference.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emblemtest {

// A moment of the saver's run: the camera at a depth step, the emblem turned
// by so many steps of its spin.
struct EmblemMoment {
    const char* name;
    int32_t depthStep;
    int spins;
};

// The engine's picture of the moment, as the saver renders it.
bool RenderWithEngine(const std::string& dir, const EmblemMoment& moment, FrameTarget* target);

// The same moment as Mesa's scene: camera space, flat light per face at its
// centre, nearest texels of the emblem's picture as the display holds it.
struct MesaEmblem {
    enginetest::ReferenceScene scene;
    std::vector<uint16_t> texels;
};
bool DescribeForMesa(const std::string& dir, const EmblemMoment& moment, MesaEmblem* out);

// Red, green, blue and alpha (0 where nothing is drawn) per pixel, row 0 at
// the top.
using MesaPicture = std::vector<uint8_t>;

// Mesa's pictures of a scene: as placed first, then moved by kShiftPixels
// left, right, up and down. Both renderers put corners on a grid of 1/256
// pixel, each from its own arithmetic (the engine's transforms in double and
// float, Mesa's matrices in float), so a corner may land one step of the grid
// away; a pixel centre that close to an edge, or to a texel boundary of the
// texture moving with its face, may go either way. One step each way takes
// that in and no more; no pixel is masked.
constexpr float kShiftPixels = 1.0f / 256;
std::vector<MesaPicture> RenderWithMesa(const MesaEmblem& emblem);

// Whether a 565 pixel of the engine is what Mesa's 8-bit pixel allows.
bool Allows(const uint8_t* mesa, uint16_t engine);
// The 565 pixels that Mesa's covered 8-bit pixel allows, channel by channel
// from low to high.
void EngineRange(const uint8_t* mesa, uint16_t* low, uint16_t* high);
// The range [low, high] widened, channel by channel, to take in [from, to].
void Widen(uint16_t from, uint16_t to, uint16_t* low, uint16_t* high);

struct Agreement {
    size_t drawn = 0;     // pixels either renderer covers
    size_t exact = 0;     // of those, pixels that Mesa's picture as placed allows
    size_t differing = 0; // pixels that none of Mesa's pictures allows
};
Agreement Compare(const std::vector<uint16_t>& engine, const std::vector<MesaPicture>& mesa);

} // namespace emblemtest
