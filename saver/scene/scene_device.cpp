// The saver's scene device: our engine on the display's render surface.
#include "display/display.h"
#include "scene.h"

bool MakeSceneDevice() {
    return rm->CreateDeviceFromSurface(nullptr, ddraw, renderSurface, &rmDevice) >= 0;
}
