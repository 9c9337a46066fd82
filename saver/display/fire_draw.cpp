#include "fire.h"

void DrawFire() {}
