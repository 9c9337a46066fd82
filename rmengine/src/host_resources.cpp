// Native builds carry no program resources; only the Windows adapter finds them.
#include "internal.h"

bool rmcore::FindProgramResource(const D3DRMLOADRESOURCE&, const uint8_t**, size_t*) {
    return false;
}
