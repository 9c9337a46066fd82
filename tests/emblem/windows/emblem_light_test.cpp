// The emblem scene's lights and material, seen in the colours of the real
// scene: its front faces turned to the light, at a slant, turned away, turned
// aside, and seen from where the highlight shows. Each covered pixel of a
// front face must be its texel times the light that the flat lighting formula
// gives for the scene's numbers, worked out here from the emblem's own
// description:
//   I = emissive + face * (ambient + light * N.L) + light * specular * (N.H)^power
// with the light counted only where N.L > 0 and each channel clamped to 1.
// The numbers are written out here, not taken from the saver, so that a
// changed number there fails.
#include "emblem_display.h"

#include <cstdlib>
#include <string>

namespace {

constexpr double kAmbient = 0.7, kLight = 0.6, kEmissive = 0.3, kFace = 0.8, kPower = 5.0;
constexpr double kSpecular = 1.0; // the engine's default, which the scene keeps

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a) {
    return a * (1.0 / std::sqrt(Dot(a, a)));
}
Vec FromD3D(const D3DVECTOR& v) {
    return {v.x, v.y, v.z};
}
// Rodrigues: v turned by `angle` about the unit axis k.
Vec Turned(Vec v, Vec k, double angle) {
    return v * std::cos(angle) + Cross(k, v) * std::sin(angle) +
           k * (Dot(k, v) * (1 - std::cos(angle)));
}

const Vec kLightAt{0.0, 0.0, -10.0};
const Vec kSpinAxis = Unit({1.0, -0.5, 0.5});
constexpr double kSpinAngle = 0.07;

// The emblem's front faces lie at z -0.5 (the crossed bars at -0.37), all
// looking along -z; the picture is projected onto them along z.
const double kFrontPlanes[] = {-0.5, -0.37};
double PictureU(double x) {
    return 0.0843 * x + 0.481;
}
double PictureV(double y) {
    return 0.605 - 0.0843 * y;
}

// The flat lighting formula for a face of normal n seen from `eye` at `at`.
double Lighting(Vec n, Vec at, Vec eye, Vec emblemAt) {
    const Vec toLight = Unit(kLightAt - emblemAt); // parallel rays towards the emblem
    const double diffuse = Dot(n, toLight);
    double sum = kEmissive + kFace * kAmbient;
    if (diffuse > 0) {
        const double h = Dot(n, Unit(toLight + Unit(eye - at)));
        sum += kLight * kFace * diffuse + kLight * kSpecular * std::pow(std::max(h, 0.0), kPower);
    }
    return std::min(sum, 1.0);
}

struct Layout {
    int shift[3], bits[3];
    explicit Layout(const DDPIXELFORMAT& format) {
        const DWORD masks[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
        for (int c = 0; c < 3; ++c) {
            shift[c] = __builtin_ctz(masks[c]);
            bits[c] = __builtin_popcount(masks[c]);
        }
    }
    int Channel(uint16_t pixel, int c) const { return (pixel >> shift[c]) & ((1 << bits[c]) - 1); }
};

// What the front faces showed in one view.
struct Survey {
    int faces = 0;   // pixels found on a front face, of a bright texel
    int matched = 0; // of those, pixels that are their texel times the light
    double least = 2, most = -1;
    std::string Describe() const {
        return std::to_string(matched) + " of " + std::to_string(faces) +
               " front-face pixels match a light between " + std::to_string(least) + " and " +
               std::to_string(most);
    }
};

class EmblemLightTest : public EmblemDisplayTest {
  protected:
    // Renders the scene after `frames` frame steps, from where the saver's
    // camera starts or, when `away` is not 0, from that far off the emblem,
    // `tilt` radians from its front faces' normal towards the light, looking
    // at it. Then surveys its front faces.
    Survey Look(int frames, double away, double tilt) {
        Survey survey;
        EXPECT_TRUE(InitScene());
        for (int i = 1; i < frames; ++i)
            RenderScene();
        if (away != 0) {
            // The last step turns the camera too, from +z to look at the emblem.
            const Vec normal = Turned({0, 0, -1}, kSpinAxis, frames * kSpinAngle);
            const Vec toLight = Unit(kLightAt);
            const Vec aside = Unit(toLight - normal * Dot(toLight, normal));
            const Vec place = (normal * std::cos(tilt) + aside * std::sin(tilt)) * away;
            const Vec look = Unit(place * -1.0);
            const Vec axis = Unit(Cross({0, 0, 1}, look));
            cameraFrame->SetPosition(sceneFrame, float(place.x), float(place.y), float(place.z));
            cameraFrame->SetRotation(sceneFrame, float(axis.x), float(axis.y), float(axis.z),
                                     float(std::acos(look.z)));
        }
        EXPECT_TRUE(RenderScene());
        const std::vector<uint16_t> shown = ReadRender();

        // Every face in full light shows its texel as it is: the texel under
        // each pixel, whatever the face. With its 256 colours the texture
        // keeps every colour of the picture, so these are the picture's own.
        IDirect3DRMLight* full = nullptr;
        EXPECT_GE(rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1.0f, 1.0f, 1.0f, &full), 0);
        sceneFrame->AddLight(full);
        full->Release();
        rmViewport->Clear();
        rmViewport->Render(sceneFrame);
        rmDevice->Update();
        const std::vector<uint16_t> texels = ReadRender();

        DDSURFACEDESC pictureDesc, renderDesc = {};
        const std::vector<uint16_t> picture = ReadSurface(emblemPicture, &pictureDesc);
        renderDesc.dwSize = sizeof renderDesc;
        renderSurface->GetSurfaceDesc(&renderDesc);
        EXPECT_EQ(pictureDesc.dwWidth, 256u);
        if (picture.empty() || shown.size() != 640u * 480u || texels.size() != shown.size())
            return survey;
        const Layout layout(renderDesc.ddpfPixelFormat);

        D3DVECTOR direction, up, place, emblemPlace;
        cameraFrame->GetOrientation(sceneFrame, &direction, &up);
        cameraFrame->GetPosition(sceneFrame, &place);
        const Vec eye = FromD3D(place), ahead = FromD3D(direction), above = FromD3D(up);
        const Vec right = Cross(above, ahead);
        emblemFrame->GetOrientation(sceneFrame, &direction, &up);
        emblemFrame->GetPosition(sceneFrame, &emblemPlace);
        const Vec emblemAt = FromD3D(emblemPlace), zAxis = FromD3D(direction), yAxis = FromD3D(up),
                  xAxis = Cross(yAxis, zAxis);
        const Vec front = zAxis * -1.0;
        // Pixels per unit at depth 1: half the smaller side over the field.
        const double scale = 240.0 * rmViewport->GetFront() / rmViewport->GetField();

        struct Seen {
            size_t pixel;
            double light;
        };
        std::vector<Seen> seen;
        for (size_t i = 0; i < shown.size(); ++i) {
            const uint16_t texel = texels[i];
            if (shown[i] == 0 || !IsBright(texel, layout))
                continue;
            const double px = double(i % 640) + 0.5, py = double(i / 640) + 0.5;
            const Vec ray = ahead + right * ((px - 320.0) / scale) + above * ((240.0 - py) / scale);
            // The ray in the emblem's own coordinates, onto each front plane.
            const Vec from = eye - emblemAt;
            const Vec o{Dot(from, xAxis), Dot(from, yAxis), Dot(from, zAxis)};
            const Vec d{Dot(ray, xAxis), Dot(ray, yAxis), Dot(ray, zAxis)};
            if (d.z <= 0)
                continue; // the front faces look away from the camera
            for (double plane : kFrontPlanes) {
                const Vec hit = o + d * ((plane - o.z) / d.z);
                if (!PictureHas(picture, pictureDesc.dwWidth, layout, PictureU(hit.x),
                                PictureV(hit.y), texel))
                    continue;
                const Vec at = emblemAt + xAxis * hit.x + yAxis * hit.y + zAxis * hit.z;
                seen.push_back({i, Lighting(front, at, eye, emblemAt)});
                break;
            }
        }
        // A face is lit once, at its centre: the light may be anything
        // between its darkest and its lightest point.
        survey.faces = int(seen.size());
        for (const Seen& s : seen) {
            survey.least = std::min(survey.least, s.light);
            survey.most = std::max(survey.most, s.light);
        }
        for (const Seen& s : seen) {
            bool match = true;
            for (int c = 0; c < 3; ++c) {
                const double texel = layout.Channel(texels[s.pixel], c);
                const int pixel = layout.Channel(shown[s.pixel], c);
                match = match && pixel >= texel * survey.least - 1.0 &&
                        pixel <= texel * survey.most + 1.0;
            }
            survey.matched += match;
        }
        return survey;
    }

    // Channels of at least 40% of full: light shows in several steps.
    static bool IsBright(uint16_t pixel, const Layout& layout) {
        for (int c = 0; c < 3; ++c)
            if (layout.Channel(pixel, c) * 5 < ((1 << layout.bits[c]) - 1) * 2)
                return false;
        return true;
    }

    // Whether the picture has `texel` at (u, v) or beside it, well inside
    // one of the emblem's solids. Near the outlines, which the picture draws
    // as steps in colour, the bevels and walls show the outline's texels in
    // their own light.
    static bool PictureHas(const std::vector<uint16_t>& picture, DWORD width, const Layout& layout,
                           double u, double v, uint16_t texel) {
        const int tx = int(std::floor(u * 256.0)), ty = int(std::floor(v * 256.0));
        if (tx < kInside || ty < kInside || tx >= 256 - kInside || ty >= 256 - kInside)
            return false;
        auto at = [&](int x, int y) { return picture[size_t(y) * width + size_t(x)]; };
        auto step = [&](uint16_t a, uint16_t b) {
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(layout.Channel(a, c) - layout.Channel(b, c)) >>
                                          (layout.bits[c] - 5));
            return most;
        };
        bool found = false;
        for (int y = ty - kInside; y <= ty + kInside; ++y)
            for (int x = tx - kInside; x <= tx + kInside; ++x) {
                if (at(x, y) == 0 || step(at(x, y), at(x + 1, y)) > 2 ||
                    step(at(x, y), at(x, y + 1)) > 2)
                    return false;
                found =
                    found || (std::abs(x - tx) <= 1 && std::abs(y - ty) <= 1 && at(x, y) == texel);
            }
        return found;
    }
    // Texels kept from an outline: about 0.4 of a unit, room for the bevels
    // and for the picture's outlines lying a little off the mesh's.
    static constexpr int kInside = 8;
};

TEST_F(EmblemLightTest, FrontFacesShowTheirTexelsUnderTheScenesLightAndMaterial) {
    // N.L of the front faces after n frames: 0.17 + 0.83 cos(0.07 n). Lit
    // faces clamp at full beyond N.L 0.29; below it the light shows in the
    // colours, and the highlight where the camera is far from the light.
    const struct {
        const char* what;
        int frames;
        double away, tilt; // the camera; 0: where the saver's starts
    } views[] = {
        {"turned to the light: clamped to full", 1, 0, 0},
        {"at a slant, N.L 0.19: partly lit", 22, 0, 0},
        {"from the side, N.L 0.02: a highlight", 25, 35, 0.35},
        {"turned away, N.L -0.3: emissive and ambient only", 31, 35, 0},
        {"turned aside, N.L 0.09: the light's direction shows", 66, 35, 0.35},
    };
    for (const auto& view : views) {
        ReleaseScene();
        const Survey survey = Look(view.frames, view.away, view.tilt);
        EXPECT_GT(survey.faces, 500) << view.what;
        EXPECT_GE(survey.matched, survey.faces * 95 / 100)
            << view.what << ": " << survey.Describe();
    }
}

} // namespace
