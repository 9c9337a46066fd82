// The torch fire: three simulated flame channels drawn twice each.
#pragma once

// Steps the three channels and draws the six flames into the locked back buffer.
void DrawFire();
