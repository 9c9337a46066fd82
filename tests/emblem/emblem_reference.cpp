#include "emblem_reference.h"

#include "bmp.h"
#include "camera_path.h"
#include "corridor.h"
#include "emblem_mesh.h"
#include "emblem_scene.h"
#include "stage.h"

#include <algorithm>
#include <cmath>

namespace emblemtest {
namespace {

// The emblem turned about its axis: Rodrigues' formula, which in the scene's
// left-handed coordinates turns clockwise seen from the axis' tip, as the
// engine's rotations do.
struct Spin {
    Vec axis;
    double cosine, sine;
    Vec Apply(const Vec& v) const {
        return v * cosine + Cross(axis, v) * sine + axis * (Dot(axis, v) * (1.0 - cosine));
    }
};

Spin SpinAt(int spins) {
    const double angle = double(kEmblemSpinAngle) * spins;
    return {Normalize(Vec{kEmblemSpinAxis.x, kEmblemSpinAxis.y, kEmblemSpinAxis.z}),
            std::cos(angle), std::sin(angle)};
}

bool ReadPicture(const std::string& dir, std::vector<uint16_t>* texels, uint32_t* width,
                 uint32_t* height) {
    std::vector<uint8_t> file;
    RgbImage picture;
    if (!ReadFileBytes(dir + "/emblem.bmp", &file) || !DecodeBmp(file, &picture))
        return false;
    texels->resize(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), texels->begin(), To565);
    *width = uint32_t(picture.width);
    *height = uint32_t(picture.height);
    return true;
}

} // namespace

bool RenderWithEngine(const std::string& dir, const EmblemMoment& moment, FrameTarget* target) {
    EmblemStage stage;
    if (!SetUpEmblemStage(dir, target, stage))
        return false;
    const D3DVECTOR camera = CameraPosition(moment.depthStep);
    if (stage.camera->SetPosition(stage.root, camera.x, camera.y, camera.z) < 0)
        return false;
    for (int n = 0; n < moment.spins; ++n)
        if (stage.root->Move(1.0f) < 0)
            return false;
    return RenderEmblemStage(stage);
}

bool DescribeForMesa(const std::string& dir, const EmblemMoment& moment, MesaEmblem* out) {
    enginetest::ReferenceScene& scene = out->scene;
    if (!ReadPicture(dir, &out->texels, &scene.textureWidth, &scene.textureHeight))
        return false;
    scene.texture = out->texels.data();
    scene.width = kScreenWidth;
    scene.height = kScreenHeight;
    scene.back = kBackPlane;

    // The camera only moves: camera space is the scene's, less its place.
    const EmblemMesh mesh = BuildEmblemMesh();
    const Spin spin = SpinAt(moment.spins);
    const D3DVECTOR camera = CameraPosition(moment.depthStep);
    for (const Vec& v : mesh.vertices) {
        const Vec p = spin.Apply(v);
        scene.positions.insert(scene.positions.end(), {float(p.x - camera.x), float(p.y - camera.y),
                                                       float(p.z - camera.z)});
    }
    for (const Vec2& t : mesh.texCoords)
        scene.uvs.insert(scene.uvs.end(), {float(t.x), float(t.y)});
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        scene.faces.push_back({mesh.faces[f].begin(), mesh.faces[f].end()});
        Vec normal;
        for (uint32_t corner : mesh.faceNormals[f])
            normal = normal + mesh.normals[corner];
        const Vec n = spin.Apply(Normalize(normal));
        scene.faceNormals.insert(scene.faceNormals.end(), {float(n.x), float(n.y), float(n.z)});
    }

    // The parallel-point light shines from its place towards the emblem's
    // turning point, the scene's origin.
    const Vec toward =
        Normalize(Vec{kEmblemLightPosition.x, kEmblemLightPosition.y, kEmblemLightPosition.z});
    scene.toward[0] = float(toward.x);
    scene.toward[1] = float(toward.y);
    scene.toward[2] = float(toward.z);
    scene.light = kEmblemLightLevel;
    scene.ambient = kAmbientLightLevel;
    scene.colour = kEmblemFaceLevel;
    scene.emissive = kEmblemEmissiveLevel;
    scene.specular = 1.0f;
    scene.power = kEmblemMaterialPower;
    scene.lightAtCentres = true;
    return true;
}

std::vector<MesaPicture> RenderWithMesa(const MesaEmblem& emblem) {
    enginetest::MesaRenderer mesa(emblem.scene);
    std::vector<MesaPicture> pictures;
    if (!mesa.Ready())
        return pictures;
    const float s = kShiftPixels;
    const float shifts[][2] = {{0, 0}, {-s, 0}, {s, 0}, {0, -s}, {0, s}};
    for (const auto& shift : shifts) {
        mesa.Render(shift[0], shift[1]);
        MesaPicture picture;
        for (uint32_t y = 0; y < uint32_t(kScreenHeight); ++y)
            for (uint32_t x = 0; x < uint32_t(kScreenWidth); ++x)
                picture.insert(picture.end(), mesa.At(x, y), mesa.At(x, y) + 4);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

namespace {

constexpr int kBits[3] = {5, 6, 5}, kShifts[3] = {11, 5, 0};

int ChannelOf(uint16_t pixel, int c) {
    return (pixel >> kShifts[c]) & ((1 << kBits[c]) - 1);
}

// Mesa modulates the texel t by the face's light I in 8 bits, m = t * I
// within 1 (its light held in 8 bits, then its product rounded). The engine
// holds the light in 1/256 steps and shades t by it, t * I within 1/2 of the
// light's rounding, then keeps the channel's top 5 or 6 bits. So the
// engine's channel lies between the bits of m - 1.5 and m + 1.5.
void ChannelRange(uint8_t mesa, int c, int* low, int* high) {
    const double step = 1 << (8 - kBits[c]);
    *low = std::max(0, int(std::floor((mesa - 1.5) / step)));
    *high = int(std::floor((mesa + 1.5) / step));
}

bool InRange(const uint8_t* mesa, uint16_t engine) {
    for (int c = 0; c < 3; ++c) {
        int low, high;
        ChannelRange(mesa[c], c, &low, &high);
        if (ChannelOf(engine, c) < low || ChannelOf(engine, c) > high)
            return false;
    }
    return true;
}

} // namespace

// Mesa's alpha tells what it covers; the engine's darkest colour also stands
// for a covered black.
bool Allows(const uint8_t* mesa, uint16_t engine) {
    if (engine == 0 || mesa[3] == 0)
        return engine == 0 && mesa[3] == 0;
    return InRange(mesa, engine) || (engine == 1 && InRange(mesa, 0));
}

void EngineRange(const uint8_t* mesa, uint16_t* low, uint16_t* high) {
    *low = *high = 0;
    bool blackAllowed = true;
    for (int c = 0; c < 3; ++c) {
        int from, to;
        ChannelRange(mesa[c], c, &from, &to);
        blackAllowed = blackAllowed && from == 0;
        *low = uint16_t(*low | from << kShifts[c]);
        *high = uint16_t(*high | std::min(to, (1 << kBits[c]) - 1) << kShifts[c]);
    }
    if (blackAllowed)
        *high = uint16_t(*high | std::max(ChannelOf(*high, 2), 1));
}

void Widen(uint16_t from, uint16_t to, uint16_t* low, uint16_t* high) {
    uint16_t lowest = 0, highest = 0;
    for (int c = 0; c < 3; ++c) {
        lowest = uint16_t(lowest | std::min(ChannelOf(from, c), ChannelOf(*low, c)) << kShifts[c]);
        highest = uint16_t(highest | std::max(ChannelOf(to, c), ChannelOf(*high, c)) << kShifts[c]);
    }
    *low = lowest;
    *high = highest;
}

Agreement Compare(const std::vector<uint16_t>& engine, const std::vector<MesaPicture>& mesa) {
    Agreement agreement;
    for (size_t i = 0; i < engine.size(); ++i) {
        const uint8_t* placed = &mesa[0][4 * i];
        if (engine[i] == 0 && placed[3] == 0)
            continue;
        ++agreement.drawn;
        if (Allows(placed, engine[i])) {
            ++agreement.exact;
            continue;
        }
        agreement.differing +=
            std::none_of(mesa.begin() + 1, mesa.end(), [&](const MesaPicture& shifted) {
                return Allows(&shifted[4 * i], engine[i]);
            });
    }
    return agreement;
}

} // namespace emblemtest
