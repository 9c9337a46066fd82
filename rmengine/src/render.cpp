// One render of a scene, in stages: collect the meshes and lights below the
// scene in camera space; then, face by face, cull it, shade it (flat
// lighting, and the style its pixels take), clip it to the view volume,
// project its corners to pixels and rasterize it (raster.cpp).
#include "render.h"

#include <algorithm>

namespace rmcore {
namespace {

// Collect.

struct Visual {
    const MeshData* mesh;
    Transform toCamera;
};

struct PlacedLight {
    const IDirect3DRMLight* light;
    Transform toCamera;
};

struct SceneLights {
    float ambient[3] = {0, 0, 0};
    struct Parallel {
        float colour[3];
        bool fromPoint; // parallel point: rays from its place towards each object
        Vec3 place;     // camera space
        Vec3 toward;    // camera space: towards the light, for directional lights
    };
    std::vector<Parallel> parallel;
};

// Every mesh and light at or below `frame`, whose coordinates `world` takes
// to the root's, with its frame's transform to camera space.
void CollectFrame(const IDirect3DRMFrame* frame, const Transform& world, const Transform& view,
                  std::vector<Visual>* visuals, std::vector<PlacedLight>* lights) {
    const Transform toCamera = Compose(view, world);
    for (const IDirect3DRMLight* light : PrivateAccess::LightsOf(frame))
        lights->push_back({light, toCamera});
    for (IDirect3DRMVisual* visual : PrivateAccess::VisualsOf(frame))
        if (auto* mesh = dynamic_cast<IDirect3DRMMesh*>(visual))
            visuals->push_back({&PrivateAccess::MeshOf(mesh), toCamera});
    for (const IDirect3DRMFrame* child : PrivateAccess::ChildrenOf(frame))
        CollectFrame(child, Compose(world, LocalOf(child)), view, visuals, lights);
}

// Ambient lights add up; the others are placed in camera space.
void CollectLights(const std::vector<PlacedLight>& placed, SceneLights* lights) {
    *lights = SceneLights();
    for (const PlacedLight& each : placed) {
        const LightValues light = PrivateAccess::LightOf(each.light);
        if (light.type == D3DRMLIGHT_AMBIENT) {
            for (int c = 0; c < 3; ++c)
                lights->ambient[c] += light.colour[c];
            continue;
        }
        SceneLights::Parallel parallel;
        std::copy(light.colour, light.colour + 3, parallel.colour);
        parallel.fromPoint = light.type == D3DRMLIGHT_PARALLELPOINT;
        parallel.place = ApplyPoint(each.toCamera, Vec3{});
        // A directional light shines along its frame's +z.
        parallel.toward = Normalize(ApplyDirection(each.toCamera, Vec3{0, 0, 1})) * -1.0f;
        lights->parallel.push_back(parallel);
    }
}

// A mesh's vertices in camera space; false when one of them is not finite.
bool PlaceMesh(const Visual& visual, std::vector<Vec3>* camera) {
    const std::vector<Vec3>& positions = visual.mesh->positions;
    camera->resize(positions.size());
    bool finite = true;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 p = (*camera)[i] = ApplyPoint(visual.toCamera, positions[i]);
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    return finite;
}

// Per parallel light, the direction towards it over a whole mesh: found once
// per mesh rather than per face.
void AimLights(const SceneLights& lights, Vec3 meshOrigin, std::vector<Vec3>* towards) {
    towards->clear();
    for (const SceneLights::Parallel& light : lights.parallel)
        towards->push_back(light.fromPoint ? Normalize(light.place - meshOrigin) : light.toward);
}

// Cull and clip.

struct ClipVertex {
    Vec3 p;
    float u, v;
};

// The view volume: front and back planes, and side planes (VolumeOf).
struct Volume {
    float front, back, sideX, sideY;
    float Distance(int plane, const Vec3& p) const {
        switch (plane) {
        case 0:
            return p.z - front;
        case 1:
            return back - p.z;
        case 2:
            return sideX * p.z + p.x;
        case 3:
            return sideX * p.z - p.x;
        case 4:
            return sideY * p.z + p.y;
        default:
            return sideY * p.z - p.y;
        }
    }
};
constexpr int kPlanes = 6;
static_assert(int(MeshData::kMaxFaceCorners) + kPlanes <= kMaxPolygonCorners,
              "a convex face gains at most one corner from each plane");
constexpr float kGuardPixels = 2048.0f;

// The planes that a face's corners cross, a bit each; -1 when the face is
// seen from behind (the camera is on the far side of its plane) or lies
// wholly outside one plane.
int PlanesCrossed(const Volume& volume, const Vec3* p, int n) {
    Vec3 area;
    for (int i = 0; i < n; ++i)
        area = area + Cross(p[i], p[(i + 1) % n]);
    if (Dot(area, p[0]) >= 0.0f)
        return -1;
    int crossed = 0;
    for (int plane = 0; plane < kPlanes; ++plane) {
        int outside = 0;
        for (int i = 0; i < n; ++i)
            outside += volume.Distance(plane, p[i]) < 0.0f;
        if (outside == n)
            return -1;
        crossed |= outside ? 1 << plane : 0;
    }
    return crossed;
}

// A face's corners while it is clipped: each plane cuts from one buffer into
// the other.
struct ClipPolygon {
    ClipVertex buffers[2][kMaxPolygonCorners];
    int count = 0, current = 0;
    const ClipVertex* Corners() const { return buffers[current]; }
};

// Clips against the planes in `planes`. A cut edge is always cut from its
// inner end, so faces sharing it agree on the point.
void ClipFace(const Volume& volume, int planes, ClipPolygon* polygon) {
    for (int plane = 0; plane < kPlanes && polygon->count >= 3; ++plane) {
        if (!(planes & (1 << plane)))
            continue;
        const ClipVertex* in = polygon->buffers[polygon->current];
        ClipVertex* out = polygon->buffers[1 - polygon->current];
        const int count = polygon->count;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            // A convex face gains at most one corner per plane; one that is
            // only nearly convex is dropped before it could outgrow the
            // buffers.
            if (kept + 2 > kMaxPolygonCorners) {
                kept = 0;
                break;
            }
            const ClipVertex& a = in[i];
            const ClipVertex& b = in[(i + 1) % count];
            float da = volume.Distance(plane, a.p), db = volume.Distance(plane, b.p);
            if (da >= 0.0f)
                out[kept++] = a;
            if ((da >= 0.0f) != (db >= 0.0f)) {
                const ClipVertex& inner = da >= 0.0f ? a : b;
                const ClipVertex& outer = da >= 0.0f ? b : a;
                float di = da >= 0.0f ? da : db, dout = da >= 0.0f ? db : da;
                float t = di / (di - dout);
                out[kept++] = {inner.p + (outer.p - inner.p) * t, inner.u + (outer.u - inner.u) * t,
                               inner.v + (outer.v - inner.v) * t};
            }
        }
        polygon->count = kept;
        polygon->current = 1 - polygon->current;
    }
}

// Shade.

float Unit(float value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Flat lighting of one face: emissive, plus the face colour under ambient
// and diffuse light, plus highlights, all clamped to full; a texture is then
// modulated by the result.
void LightFace(const SceneLights& lights, const std::vector<Vec3>& towards, const FaceStyle& style,
               const MaterialValues& material, Vec3 normal, Vec3 centre, float out[3]) {
    float sum[3];
    for (int c = 0; c < 3; ++c)
        sum[c] = material.emissive[c] + style.colour[c] * lights.ambient[c];
    Vec3 toViewer = Normalize(centre * -1.0f);
    for (size_t i = 0; i < lights.parallel.size(); ++i) {
        const SceneLights::Parallel& light = lights.parallel[i];
        Vec3 toward = towards[i];
        float diffuse = Dot(normal, toward);
        if (diffuse <= 0.0f)
            continue;
        float highlight = 0.0f;
        if (material.power > 0.0f) {
            float h = Dot(normal, Normalize(toward + toViewer));
            if (h > 0.0f)
                highlight = std::pow(h, material.power);
        }
        for (int c = 0; c < 3; ++c)
            sum[c] +=
                light.colour[c] * (style.colour[c] * diffuse + material.specular[c] * highlight);
    }
    for (int c = 0; c < 3; ++c)
        out[c] = Unit(sum[c]);
}

struct PixelLayout {
    Channel channels[3];
    uint16_t darkest; // the lowest blue bit
};

PixelLayout LayoutOf(const uint32_t masks[3]) {
    return {{ChannelOf(masks[0]), ChannelOf(masks[1]), ChannelOf(masks[2])},
            uint16_t(masks[2] & (~masks[2] + 1))};
}

// How a face under `light` is filled: its texture shaded by the light, or
// the light's colour as one pixel.
RasterStyle ShadeFace(const FaceStyle& style, const float light[3], const PixelLayout& layout,
                      ShadedPalette* shaded) {
    RasterStyle raster;
    for (int c = 0; c < 3; ++c) {
        raster.shift[c] = layout.channels[c].shift;
        raster.bits[c] = layout.channels[c].bits;
    }
    raster.darkest = layout.darkest;
    if (style.texture) {
        for (int c = 0; c < 3; ++c)
            raster.light[c] = uint32_t(std::lround(light[c] * 256.0f));
        UseTexture(PrivateAccess::TextureOf(style.texture), shaded, &raster);
        return raster;
    }
    uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t top = (1u << layout.channels[c].bits) - 1u;
        pixel |= uint32_t(std::lround(light[c] * float(top))) << layout.channels[c].shift;
    }
    raster.plain = pixel ? uint16_t(pixel) : layout.darkest;
    return raster;
}

// Project.

// Camera space to pixels: the field is half the smaller side of the
// viewport, measured on the front plane.
struct Projection {
    float scale, centreX, centreY, front;
};

// Half the viewport's width and height, in pixels.
float HalfWidth(const RasterTarget& target) {
    return 0.5f * float(target.right - target.left);
}
float HalfHeight(const RasterTarget& target) {
    return 0.5f * float(target.bottom - target.top);
}

Projection ProjectionOf(const View& view) {
    const RasterTarget& target = view.target;
    const float halfWidth = HalfWidth(target), halfHeight = HalfHeight(target);
    return {std::min(halfWidth, halfHeight) * view.front / view.field,
            float(target.left) + halfWidth, float(target.top) + halfHeight, view.front};
}

// The side planes lie a guard band beyond the viewport's edges, so that
// projected corners stay in the rasterizer's range.
Volume VolumeOf(const View& view, const Projection& projection) {
    return {view.front, view.back, (HalfWidth(view.target) + kGuardPixels) / projection.scale,
            (HalfHeight(view.target) + kGuardPixels) / projection.scale};
}

void ProjectFace(const Projection& projection, const ClipVertex* corners, int count,
                 RasterVertex* out) {
    for (int i = 0; i < count; ++i) {
        const ClipVertex& c = corners[i];
        float invZ = 1.0f / std::max(c.p.z, projection.front);
        out[i] = {projection.centreX + c.p.x * invZ * projection.scale,
                  projection.centreY - c.p.y * invZ * projection.scale, invZ, c.u * invZ,
                  c.v * invZ};
    }
}

} // namespace

RasterBounds DrawScene(const View& view, IDirect3DRMFrame* scene) {
    thread_local std::vector<Visual> visuals;
    thread_local std::vector<PlacedLight> placedLights;
    thread_local SceneLights lights;
    visuals.clear();
    placedLights.clear();
    CollectFrame(scene, WorldOf(scene), view.fromRoot, &visuals, &placedLights);
    CollectLights(placedLights, &lights);

    const RasterTarget& target = view.target;
    const Projection projection = ProjectionOf(view);
    const Volume volume = VolumeOf(view, projection);
    const PixelLayout layout = LayoutOf(view.masks);
    thread_local ShadedPalette shaded;
    shaded.texture = nullptr;
    RasterBounds bounds{target.right, target.bottom, target.left, target.top};

    thread_local std::vector<Vec3> camera, towards;
    for (const Visual& visual : visuals) {
        const MeshData& mesh = *visual.mesh;
        if (!PlaceMesh(visual, &camera))
            continue;
        AimLights(lights, ApplyPoint(visual.toCamera, Vec3{}), &towards);
        const bool lit = (mesh.quality & D3DRMLIGHT_ON) != 0;
        for (const MeshData::Face& face : mesh.faces) {
            const uint32_t* corner = &mesh.corners[face.first];
            const int n = int(face.count);
            Vec3 p[MeshData::kMaxFaceCorners], centre;
            for (int i = 0; i < n; ++i) {
                p[i] = camera[corner[i]];
                centre = centre + p[i];
            }
            const int planes = PlanesCrossed(volume, p, n);
            if (planes < 0)
                continue;

            const FaceStyle& style = mesh.styles[face.style];
            float light[3];
            if (lit)
                LightFace(lights, towards, style, PrivateAccess::MaterialOf(style.material),
                          Normalize(ApplyDirection(visual.toCamera, face.normal)),
                          centre * (1.0f / float(n)), light);
            else
                std::copy(style.colour, style.colour + 3, light);
            const RasterStyle raster = ShadeFace(style, light, layout, &shaded);

            ClipPolygon polygon;
            polygon.count = n;
            for (int i = 0; i < n; ++i)
                polygon.buffers[0][i] = {p[i], mesh.uvs[2 * corner[i]],
                                         mesh.uvs[2 * corner[i] + 1]};
            ClipFace(volume, planes, &polygon);
            if (polygon.count < 3)
                continue;

            RasterVertex projected[kMaxPolygonCorners];
            ProjectFace(projection, polygon.Corners(), polygon.count, projected);
            DrawPolygon(target, projected, polygon.count, raster, &bounds);
        }
    }
    return bounds;
}

} // namespace rmcore
