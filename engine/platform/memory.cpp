// Process memory and allocator settings (memory.h).
#include "engine/platform/memory.h"

#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

ProcessMemory process_memory() {
  ProcessMemory m;
  std::ifstream status("/proc/self/status");
  std::string key;
  double kb = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kb) m.resident_mb = kb / 1024;
    else if (key == "VmHWM:" && status >> kb) m.peak_mb = kb / 1024;
    status.ignore(1 << 12, '\n');
  }
  return m;
}

// glibc's allocator maps blocks of 128 KB and more on their own, but after the first such block
// is freed it raises that threshold to the freed block's size. A scene reload frees some hundred
// images of 0.1 to 8 MB, so from the second game on the images came from the heap, and what each
// reload freed stayed resident as scattered free space that the next load only partly reused: the
// resident memory climbed game after game. A fixed threshold stops that.
void keep_big_blocks_mapped() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// Images are decoded on worker threads, whose allocator arenas keep what they freed (the decoders'
// buffers, images that fitted in free space) as holes between live blocks; trimming hands the
// whole free pages among them back.
void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
