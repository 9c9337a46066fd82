// One render of a scene: frames to camera space, flat lighting per face,
// clipping to the view volume, and the rasterizer.
#include "internal.h"
#include "raster.h"

#include <algorithm>

namespace rmcore {
namespace {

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

struct Visual {
    const MeshData* mesh;
    Transform toCamera;
};

struct ClipVertex {
    Vec3 p;
    float u, v;
};

// The view volume: front and back planes, and side planes a guard band
// beyond the viewport's edges so that projected corners stay in range.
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

void Gather(IDirect3DRMFrame* frame, const Transform& world, const Transform& view,
            std::vector<Visual>* visuals,
            std::vector<std::pair<IDirect3DRMLight*, Transform>>* lightFrames) {
    Transform toCamera = Compose(view, world);
    for (IDirect3DRMLight* light : Renderer::LightsOf(frame))
        lightFrames->push_back({light, toCamera});
    for (IDirect3DRMVisual* visual : Renderer::VisualsOf(frame))
        if (auto* mesh = dynamic_cast<IDirect3DRMMesh*>(visual))
            visuals->push_back({Renderer::DataOf(mesh), toCamera});
    for (IDirect3DRMFrame* child : Renderer::ChildrenOf(frame))
        Gather(child, Compose(world, LocalOf(child)), view, visuals, lightFrames);
}

float Unit(float value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Flat lighting of one face: emissive, plus the face colour under ambient
// and diffuse light, plus highlights, all clamped to full; a texture is then
// modulated by the result. `towards` holds, per parallel light, the direction
// towards it over this mesh, found once per mesh rather than per face.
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

} // namespace

RMRESULT Renderer::Draw(IDirect3DRMViewport* viewport, IDirect3DRMFrame* scene) {
    IDirect3DRMDevice* device = viewport->device;
    Transform view = Invert(WorldOf(viewport->camera));

    thread_local SceneLights lights;
    thread_local std::vector<Visual> visuals;
    thread_local std::vector<std::pair<IDirect3DRMLight*, Transform>> lightFrames;
    lights = SceneLights();
    visuals.clear();
    lightFrames.clear();
    Gather(scene, WorldOf(scene), view, &visuals, &lightFrames);
    for (const auto& [light, toCamera] : lightFrames) {
        if (light->type == D3DRMLIGHT_AMBIENT) {
            for (int c = 0; c < 3; ++c)
                lights.ambient[c] += light->colour[c];
            continue;
        }
        SceneLights::Parallel parallel;
        std::copy(light->colour, light->colour + 3, parallel.colour);
        parallel.fromPoint = light->type == D3DRMLIGHT_PARALLELPOINT;
        parallel.place = ApplyPoint(toCamera, Vec3{});
        // A directional light shines along its frame's +z.
        parallel.toward = Normalize(ApplyDirection(toCamera, Vec3{0, 0, 1})) * -1.0f;
        lights.parallel.push_back(parallel);
    }

    const float halfWidth = 0.5f * float(viewport->width),
                halfHeight = 0.5f * float(viewport->height);
    const float scale = std::min(halfWidth, halfHeight) * viewport->front / viewport->field;
    const float centreX = float(viewport->x) + halfWidth, centreY = float(viewport->y) + halfHeight;
    Volume volume{viewport->front, viewport->back, (halfWidth + kGuardPixels) / scale,
                  (halfHeight + kGuardPixels) / scale};

    RasterTarget target{device->colour.data(),
                        device->depth.data(),
                        device->width,
                        int32_t(viewport->x),
                        int32_t(viewport->y),
                        int32_t(viewport->x + viewport->width),
                        int32_t(viewport->y + viewport->height)};
    RasterBounds bounds{target.right, target.bottom, target.left, target.top};
    Channel channels[3] = {ChannelOf(device->masks[0]), ChannelOf(device->masks[1]),
                           ChannelOf(device->masks[2])};
    uint16_t darkest = uint16_t(device->masks[2] & (~device->masks[2] + 1));

    thread_local ShadedPalette shaded;
    shaded.texture = nullptr;

    thread_local std::vector<Vec3> camera, towards;
    for (const Visual& visual : visuals) {
        const MeshData& mesh = *visual.mesh;
        camera.resize(mesh.positions.size());
        bool finite = true;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            camera[i] = ApplyPoint(visual.toCamera, mesh.positions[i]);
            finite = finite && std::isfinite(camera[i].x) && std::isfinite(camera[i].y) &&
                     std::isfinite(camera[i].z);
        }
        if (!finite)
            continue;
        Vec3 meshOrigin = ApplyPoint(visual.toCamera, Vec3{});
        bool lit = (mesh.quality & D3DRMLIGHT_ON) != 0;
        towards.clear();
        for (const SceneLights::Parallel& light : lights.parallel)
            towards.push_back(light.fromPoint ? Normalize(light.place - meshOrigin) : light.toward);

        for (const MeshData::Face& face : mesh.faces) {
            const uint32_t* corner = &mesh.corners[face.first];
            const int n = int(face.count);
            Vec3 p[MeshData::kMaxFaceCorners];
            Vec3 area, centre;
            for (int i = 0; i < n; ++i) {
                p[i] = camera[corner[i]];
                centre = centre + p[i];
            }
            for (int i = 0; i < n; ++i)
                area = area + Cross(p[i], p[(i + 1) % n]);
            // Seen from behind: the camera is on the far side of the face's plane.
            if (Dot(area, p[0]) >= 0.0f)
                continue;
            int outside[kPlanes] = {0};
            int planesCut = 0;
            for (int plane = 0; plane < kPlanes; ++plane) {
                for (int i = 0; i < n; ++i)
                    outside[plane] += volume.Distance(plane, p[i]) < 0.0f;
                if (outside[plane] == n)
                    break;
                planesCut |= outside[plane] ? 1 << plane : 0;
            }
            if (std::find(outside, outside + kPlanes, n) != outside + kPlanes)
                continue;

            const FaceStyle& style = mesh.styles[face.style];
            MaterialValues material = MaterialOf(style.material);
            float light[3];
            if (lit) {
                LightFace(lights, towards, style, material,
                          Normalize(ApplyDirection(visual.toCamera, face.normal)),
                          centre * (1.0f / float(n)), light);
            } else {
                std::copy(style.colour, style.colour + 3, light);
            }
            RasterStyle raster;
            for (int c = 0; c < 3; ++c) {
                raster.shift[c] = channels[c].shift;
                raster.bits[c] = channels[c].bits;
            }
            raster.darkest = darkest;
            if (style.texture) {
                for (int c = 0; c < 3; ++c)
                    raster.light[c] = uint32_t(std::lround(light[c] * 256.0f));
                UseTexture(TextureOf(style.texture), &shaded, &raster);
            } else {
                uint32_t pixel = 0;
                for (int c = 0; c < 3; ++c) {
                    uint32_t top = (1u << channels[c].bits) - 1u;
                    pixel |= uint32_t(std::lround(light[c] * float(top))) << channels[c].shift;
                }
                raster.plain = pixel ? uint16_t(pixel) : darkest;
            }

            // Clip against the planes the corners cross; a cut edge is always
            // cut from its inner end, so faces sharing it agree on the point.
            ClipVertex polygon[2][kMaxPolygonCorners];
            int count = n;
            for (int i = 0; i < n; ++i)
                polygon[0][i] = {p[i], mesh.uvs[2 * corner[i]], mesh.uvs[2 * corner[i] + 1]};
            int current = 0;
            for (int plane = 0; plane < kPlanes && count >= 3; ++plane) {
                if (!(planesCut & (1 << plane)))
                    continue;
                const ClipVertex* in = polygon[current];
                ClipVertex* out = polygon[1 - current];
                int kept = 0;
                for (int i = 0; i < count; ++i) {
                    // A convex face gains at most one corner per plane; one
                    // that is only nearly convex is dropped before it could
                    // outgrow the buffers.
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
                        out[kept++] = {inner.p + (outer.p - inner.p) * t,
                                       inner.u + (outer.u - inner.u) * t,
                                       inner.v + (outer.v - inner.v) * t};
                    }
                }
                count = kept;
                current = 1 - current;
            }
            if (count < 3)
                continue;

            RasterVertex projected[kMaxPolygonCorners];
            for (int i = 0; i < count; ++i) {
                const ClipVertex& c = polygon[current][i];
                float invZ = 1.0f / std::max(c.p.z, volume.front);
                projected[i] = {centreX + c.p.x * invZ * scale, centreY - c.p.y * invZ * scale,
                                invZ, c.u * invZ, c.v * invZ};
            }
            DrawPolygon(target, projected, count, raster, &bounds);
        }
    }
    IDirect3DRMDevice::Rect area = {viewport->x, viewport->y, viewport->width, viewport->height};
    IDirect3DRMDevice::Rect drawn = {0, 0, 0, 0};
    if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
        drawn = {uint32_t(bounds.left), uint32_t(bounds.top), uint32_t(bounds.right - bounds.left),
                 uint32_t(bounds.bottom - bounds.top)};
        device->MarkDrawn(drawn);
    }
    device->MarkChangedWithin(area, drawn);
    return D3DRM_OK;
}

MaterialValues Renderer::MaterialOf(const IDirect3DRMMaterial* material) {
    MaterialValues values;
    if (material) {
        values.power = material->power;
        std::copy(material->specular, material->specular + 3, values.specular);
        std::copy(material->emissive, material->emissive + 3, values.emissive);
    }
    return values;
}

const std::vector<IDirect3DRMFrame*>& Renderer::ChildrenOf(const IDirect3DRMFrame* frame) {
    return frame->children;
}

const std::vector<IDirect3DRMVisual*>& Renderer::VisualsOf(const IDirect3DRMFrame* frame) {
    return frame->visuals;
}

const std::vector<IDirect3DRMLight*>& Renderer::LightsOf(const IDirect3DRMFrame* frame) {
    return frame->lights;
}

const MeshData* Renderer::DataOf(const IDirect3DRMMesh* mesh) {
    return mesh->data.get();
}

} // namespace rmcore
