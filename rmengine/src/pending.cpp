// Placeholder until the engine's frames land.
#include "rmengine/rm.h"

RMRESULT IDirect3DRMFrame::SetPosition(IDirect3DRMFrame*, D3DVALUE, D3DVALUE, D3DVALUE) {
    return D3DRMERR_FAILED;
}
