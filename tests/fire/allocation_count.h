// Counts the program's allocations, so a benchmark can show a loop makes none.
#pragma once

long AllocationCount();
