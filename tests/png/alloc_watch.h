// Allocation watch for the PNG tests: this test program's operator new records the largest
// request and the highest total held at once, so a test can prove a call never asked for pixel
// memory, or never held more than a limit.
#pragma once
#include <cstddef>

namespace alloc_watch {
void reset();
size_t largest_request();  // bytes, since the last reset
size_t peak_held();        // most bytes held at once since the last reset, above what was held then
}  // namespace alloc_watch
