// A viewport that cannot be made, as when memory runs out: while
// failViewportAllocations is set, the engine's allocation of a viewport
// object fails. Each program that links viewport_allocation.cpp defines the
// flag with the value it starts with.
#pragma once

extern bool failViewportAllocations;
