// Allocation watch for the PNG tests: this test program's operator new records the largest
// request, so a test can prove a call never asked for pixel memory.
#pragma once
#include <cstddef>

namespace alloc_watch {
void reset();
size_t largest_request();  // bytes, since the last reset
}  // namespace alloc_watch
