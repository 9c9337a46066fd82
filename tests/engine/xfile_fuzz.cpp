// libFuzzer target: any bytes given to the `.x` reader must give a result,
// never a crash, a hang or a read outside them.
#include "rmengine/rm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IDirect3DRM* rm = nullptr;
    IDirect3DRMMeshBuilder* builder = nullptr;
    if (Direct3DRMCreate(&rm) < 0)
        return 0;
    if (rm->CreateMeshBuilder(&builder) >= 0) {
        D3DRMLOADMEMORY memory{data, uint32_t(size)};
        if (builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr) >= 0) {
            IDirect3DRMMesh* mesh = nullptr;
            if (builder->CreateMesh(&mesh) >= 0)
                mesh->Release();
        }
        builder->Release();
    }
    rm->Release();
    return 0;
}
