// Our retained-mode 3D engine: the objects and calls the saver's scene code
// makes, with COM-style reference counting. It renders in software. This
// header is the whole public surface; it names no Win32 type, so the core
// builds natively too. The few calls that take DirectDraw objects or program
// resources are defined by the Windows adapter only.
#pragma once
#include <cstddef>
#include <cstdint>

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

// The public calls below are what the saver's scene code relies on; their
// signatures stay as they are. The engine adds its private state beneath them.

class IDirect3DRMMaterial : public IDirect3DRMObject {
  public:
    RMRESULT SetEmissive(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
};

class IDirect3DRMTexture : public IDirect3DRMVisual {
  public:
    RMRESULT SetColors(uint32_t colours);
};

class IDirect3DRMLight : public IDirect3DRMObject {};

class IDirect3DRMMesh : public IDirect3DRMVisual {};

class IDirect3DRMMeshBuilder : public IDirect3DRMVisual {
  public:
    // options D3DRMLOAD_FROMRESOURCE: `source` is a D3DRMLOADRESOURCE*;
    // D3DRMLOAD_FROMMEMORY: a D3DRMLOADMEMORY*. A texture file the mesh names
    // is never opened.
    RMRESULT Load(void* source, void* objectId, D3DRMLOADOPTIONS options,
                  D3DRMLOADTEXTURECALLBACK callback, void* argument);
    RMRESULT SetQuality(D3DRMRENDERQUALITY quality);
    RMRESULT SetTexture(IDirect3DRMTexture* texture);
    RMRESULT SetMaterial(IDirect3DRMMaterial* material);
    RMRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
    RMRESULT CreateMesh(IDirect3DRMMesh** out);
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
    // Advances this frame and all below it by `delta` time steps.
    RMRESULT Move(D3DVALUE delta);
};

class IDirect3DRMDevice : public IDirect3DRMObject {
  public:
    uint32_t GetWidth();
    uint32_t GetHeight();
    // Finishes the rendered picture into the device's surface.
    RMRESULT Update();
};

class IDirect3DRMViewport : public IDirect3DRMObject {
  public:
    RMRESULT SetBack(D3DVALUE distance);
    // Every pixel of the viewport becomes 0, and the depth buffer is reset.
    RMRESULT Clear();
    RMRESULT Render(IDirect3DRMFrame* scene);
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

    // Portable forms, used by native tests and by the Windows adapter.
    RMRESULT CreateDeviceFromTarget(RMRenderTarget* target, IDirect3DRMDevice** out);
    RMRESULT CreateTextureFromPixels(const RMPixels& picture, IDirect3DRMTexture** out);

    // Windows adapter only: bind to DirectDraw surfaces.
    RMRESULT CreateDeviceFromSurface(_GUID* driver, IDirectDraw* ddraw, IDirectDrawSurface* surface,
                                     IDirect3DRMDevice** out);
    RMRESULT CreateTextureFromSurface(IDirectDrawSurface* surface, IDirect3DRMTexture** out);
};
