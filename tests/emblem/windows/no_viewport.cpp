// The saver with a viewport that cannot be made, for the start-up test under
// Wine: its every viewport allocation fails.
#include "viewport_allocation.h"

bool failViewportAllocations = true;
