// Our retained-mode 3D engine: the objects and calls the saver's scene code
// makes, with COM-style reference counting. It renders in software. This
// header is the whole public surface; it names no Win32 type, so the core
// builds natively too. The few calls that take DirectDraw objects or program
// resources are defined by the Windows adapter only.
//
// Conventions, as in DirectX: left-handed coordinates (x right, y up, z away
// from the viewer); a face is seen from the side where its corners run
// clockwise; texture coordinates have u to the right and v downwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _GUID;
struct IDirectDraw;
struct IDirectDrawSurface;

typedef float D3DVALUE;
typedef int32_t RMRESULT; // negative means failure

constexpr RMRESULT D3DRM_OK = 0;
constexpr RMRESULT D3DRMERR_FAILED = int32_t(0x80004005u);
constexpr RMRESULT D3DRMERR_BADVALUE = int32_t(0x88760309u);
constexpr RMRESULT D3DRMERR_BADFILE = int32_t(0x88760313u);
constexpr RMRESULT D3DRMERR_NOTFOUND = int32_t(0x88760317u);

enum D3DRMLIGHTTYPE {
    D3DRMLIGHT_AMBIENT = 0,
    D3DRMLIGHT_POINT = 1,
    D3DRMLIGHT_SPOT = 2,
    D3DRMLIGHT_DIRECTIONAL = 3,
    D3DRMLIGHT_PARALLELPOINT = 4,
};

typedef uint32_t D3DRMRENDERQUALITY;
constexpr D3DRMRENDERQUALITY D3DRMSHADE_FLAT = 0x0;
constexpr D3DRMRENDERQUALITY D3DRMLIGHT_OFF = 0x0;
constexpr D3DRMRENDERQUALITY D3DRMLIGHT_ON = 0x8;
constexpr D3DRMRENDERQUALITY D3DRMFILL_SOLID = 0x80;
constexpr D3DRMRENDERQUALITY D3DRMRENDER_FLAT = D3DRMSHADE_FLAT | D3DRMLIGHT_ON | D3DRMFILL_SOLID;

typedef uint32_t D3DRMLOADOPTIONS;
constexpr D3DRMLOADOPTIONS D3DRMLOAD_FROMFILE = 0x0;
constexpr D3DRMLOADOPTIONS D3DRMLOAD_FROMRESOURCE = 0x1;
constexpr D3DRMLOADOPTIONS D3DRMLOAD_FROMMEMORY = 0x2;

// The sound headers declare the same three-float vector under this guard.
#ifndef D3DVECTOR_DEFINED
typedef struct _D3DVECTOR {
    float x, y, z;
} D3DVECTOR;
#define D3DVECTOR_DEFINED
#endif

// Where D3DRMLOAD_FROMRESOURCE finds the file: a resource of `hModule`
// (null: the program's own) by name or number, of type `lpType`.
struct D3DRMLOADRESOURCE {
    void* hModule;
    const char* lpName;
    const char* lpType;
};

struct D3DRMLOADMEMORY {
    const void* lpMemory;
    uint32_t dSize;
};

class IDirect3DRMTexture;
typedef RMRESULT (*D3DRMLOADTEXTURECALLBACK)(const char* name, void* arg,
                                             IDirect3DRMTexture** texture);

// A 16-bit picture the engine reads or writes, as a locked surface gives it.
struct RMPixels {
    void* pixels;  // pixel (0, 0)
    int32_t pitch; // bytes per line
    uint32_t width, height;
    uint32_t redMask, greenMask, blueMask;
};

// Where a device's pictures go: a DirectDraw surface in the program, a plain
// buffer in native tests. Lock fills `out` and returns true when it succeeded.
class RMRenderTarget {
  public:
    virtual ~RMRenderTarget() = default;
    virtual bool Lock(RMPixels* out) = 0;
    virtual void Unlock() = 0;
};

class IDirect3DRMObject {
  public:
    uint32_t AddRef();
    uint32_t Release();

  protected:
    IDirect3DRMObject() = default;
    virtual ~IDirect3DRMObject() = default;
    IDirect3DRMObject(const IDirect3DRMObject&) = delete;
    IDirect3DRMObject& operator=(const IDirect3DRMObject&) = delete;

  private:
    uint32_t references = 1;
};

class IDirect3DRMVisual : public IDirect3DRMObject {};

class IDirect3DRMMaterial;
class IDirect3DRMMesh;
class IDirect3DRMLight;
class IDirect3DRMFrame;
class IDirect3DRMDevice;
class IDirect3DRMViewport;
class IDirect3DRMMeshBuilder;
class IDirect3DRM;

RMRESULT Direct3DRMCreate(IDirect3DRM** out);

namespace rmcore {
struct Geometry;
struct MeshData;
struct Placement;
struct TextureData;
class PrivateAccess;
} // namespace rmcore

// The public calls below are what the saver's scene code relies on; their
// signatures stay as they are. The engine adds its private state beneath
// them, which its own code reaches through rmcore::PrivateAccess.

class IDirect3DRMMaterial : public IDirect3DRMObject {
  public:
    // Values outside 0 to 1 are refused.
    RMRESULT SetEmissive(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
    RMRESULT SetSpecular(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
    D3DVALUE GetPower() const { return power; }

  private:
    friend class IDirect3DRM;
    friend class rmcore::PrivateAccess;
    explicit IDirect3DRMMaterial(float power) : power(power) {}
    ~IDirect3DRMMaterial() override = default;
    float power;
    // Highlights lighten a face up to its full colour, never past it, so a
    // white default cannot wash out a texture.
    float specular[3] = {1.0f, 1.0f, 1.0f};
    float emissive[3] = {0.0f, 0.0f, 0.0f};
};

class IDirect3DRMTexture : public IDirect3DRMVisual {
  public:
    // Limits the picture to `colours` distinct colours by dropping low bits
    // of all three channels together until it fits.
    RMRESULT SetColors(uint32_t colours);
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // The colour the renderer uses for texel (x, y), as 0x00RRGGBB.
    uint32_t GetTexel(uint32_t x, uint32_t y) const;

  private:
    friend class IDirect3DRM;
    friend class rmcore::PrivateAccess;
    explicit IDirect3DRMTexture(std::unique_ptr<rmcore::TextureData> data);
    ~IDirect3DRMTexture() override;
    std::unique_ptr<rmcore::TextureData> data;
};

class IDirect3DRMLight : public IDirect3DRMObject {
  public:
    D3DRMLIGHTTYPE GetType() const { return type; }

  private:
    friend class IDirect3DRM;
    friend class rmcore::PrivateAccess;
    IDirect3DRMLight(D3DRMLIGHTTYPE type, float red, float green, float blue)
        : type(type), colour{red, green, blue} {}
    ~IDirect3DRMLight() override = default;
    D3DRMLIGHTTYPE type;
    float colour[3];
};

class IDirect3DRMMesh : public IDirect3DRMVisual {
  public:
    uint32_t GetFaceCount() const;

  private:
    friend class IDirect3DRMMeshBuilder;
    friend class rmcore::PrivateAccess;
    explicit IDirect3DRMMesh(std::unique_ptr<rmcore::MeshData> data);
    ~IDirect3DRMMesh() override;
    std::unique_ptr<rmcore::MeshData> data;
};

class IDirect3DRMMeshBuilder : public IDirect3DRMVisual {
  public:
    // options D3DRMLOAD_FROMRESOURCE: `source` is a D3DRMLOADRESOURCE*;
    // D3DRMLOAD_FROMMEMORY: a D3DRMLOADMEMORY*. A texture file the mesh names
    // is never opened; `callback`, when given, is asked for a texture by name.
    // `objectId`, when given, is the name of the mesh to load.
    RMRESULT Load(void* source, void* objectId, D3DRMLOADOPTIONS options,
                  D3DRMLOADTEXTURECALLBACK callback, void* argument);
    RMRESULT SetQuality(D3DRMRENDERQUALITY quality);
    RMRESULT SetTexture(IDirect3DRMTexture* texture);
    RMRESULT SetMaterial(IDirect3DRMMaterial* material);
    RMRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
    RMRESULT CreateMesh(IDirect3DRMMesh** out);
    uint32_t GetVertexCount() const;
    uint32_t GetFaceCount() const;

  private:
    friend class IDirect3DRM;
    IDirect3DRMMeshBuilder();
    ~IDirect3DRMMeshBuilder() override;
    std::unique_ptr<rmcore::Geometry> geometry;
};

class IDirect3DRMFrame : public IDirect3DRMVisual {
  public:
    RMRESULT AddVisual(IDirect3DRMVisual* visual);
    RMRESULT AddLight(IDirect3DRMLight* light);
    RMRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z);
    RMRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out);
    // A constant spin: `theta` radians per unit time step about the direction
    // (x, y, z) given in `reference`'s coordinates.
    RMRESULT SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z,
                         D3DVALUE theta);
    // The spin as axis and angle in `reference`'s coordinates.
    RMRESULT GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* axis, D3DVALUE* theta);
    // Where this frame's +z (`direction`) and +y (`up`) point in `reference`.
    RMRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction, D3DVECTOR* up);
    // Advances this frame and all below it by `delta` time steps.
    RMRESULT Move(D3DVALUE delta);
    IDirect3DRMFrame* GetParent() const { return parent; }

  private:
    friend class IDirect3DRM;
    friend class rmcore::PrivateAccess;
    explicit IDirect3DRMFrame(std::unique_ptr<rmcore::Placement> placement);
    ~IDirect3DRMFrame() override;
    void MoveTree(double delta);

    IDirect3DRMFrame* parent = nullptr; // not held: the parent holds us
    std::vector<IDirect3DRMFrame*> children;
    std::vector<IDirect3DRMVisual*> visuals;
    std::vector<IDirect3DRMLight*> lights;
    std::unique_ptr<rmcore::Placement> placement; // in the parent, and the spin
};

class IDirect3DRMDevice : public IDirect3DRMObject {
  public:
    uint32_t GetWidth();
    uint32_t GetHeight();
    // Finishes the rendered picture into the device's surface.
    RMRESULT Update();

    struct Rect {
        uint32_t x, y, width, height;
    };

  private:
    friend class IDirect3DRM;
    friend class IDirect3DRMViewport;
    IDirect3DRMDevice() = default;
    ~IDirect3DRMDevice() override;
    void MarkChanged(const Rect& rect);
    void MarkDrawn(const Rect& rect);

    RMRenderTarget* target = nullptr;
    bool ownsTarget = false;
    uint32_t width = 0, height = 0;
    uint32_t masks[3] = {0, 0, 0};
    // The picture is composed here, already in the target's pixel layout,
    // and copied out by Update; depth holds 1/z, 0 meaning nothing drawn.
    std::vector<uint16_t> colour;
    std::vector<float> depth;
    std::vector<Rect> changed; // areas to copy out at the next Update
    // Bounds of what was drawn since it was last cleared; beyond them the
    // buffers already hold 0.
    Rect drawn = {0, 0, 0, 0};
    // Whether the target holds the whole picture as the last Update left it:
    // then only what changed since needs copying.
    bool targetHolds = false;
    // What a viewport's Clear or Render changed in `area`: `part` of it once
    // the target holds the rest, else all of it.
    void MarkChangedWithin(const Rect& area, const Rect& part);
};

class IDirect3DRMViewport : public IDirect3DRMObject {
  public:
    RMRESULT SetBack(D3DVALUE distance);
    D3DVALUE GetBack() const { return back; }
    D3DVALUE GetFront() const { return front; }
    // Half the smaller of the viewport's sides, measured on the front plane.
    D3DVALUE GetField() const { return field; }
    // Every pixel of the viewport becomes 0, and the depth buffer is reset.
    RMRESULT Clear();
    RMRESULT Render(IDirect3DRMFrame* scene);

  private:
    friend class IDirect3DRM;
    IDirect3DRMViewport() = default;
    ~IDirect3DRMViewport() override;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMFrame* camera = nullptr;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float front = 1.0f, back = 100.0f, field = 0.5f;
};

class IDirect3DRM : public IDirect3DRMObject {
  public:
    RMRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out);
    RMRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** out);
    RMRESULT CreateMaterial(D3DVALUE power, IDirect3DRMMaterial** out);
    RMRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE red, D3DVALUE green, D3DVALUE blue,
                            IDirect3DRMLight** out);
    RMRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, uint32_t x,
                            uint32_t y, uint32_t width, uint32_t height, IDirect3DRMViewport** out);

    // Portable forms, used by native tests and by the Windows adapter. The
    // device does not own `target`, which must outlive it.
    RMRESULT CreateDeviceFromTarget(RMRenderTarget* target, IDirect3DRMDevice** out);
    RMRESULT CreateTextureFromPixels(const RMPixels& picture, IDirect3DRMTexture** out);

    // Windows adapter only: bind to DirectDraw surfaces.
    RMRESULT CreateDeviceFromSurface(_GUID* driver, IDirectDraw* ddraw, IDirectDrawSurface* surface,
                                     IDirect3DRMDevice** out);
    RMRESULT CreateTextureFromSurface(IDirectDrawSurface* surface, IDirect3DRMTexture** out);

  private:
    friend RMRESULT Direct3DRMCreate(IDirect3DRM** out);
    IDirect3DRM() = default;
    ~IDirect3DRM() override = default;
    RMRESULT CreateDevice(RMRenderTarget* target, bool owns, IDirect3DRMDevice** out);
};
