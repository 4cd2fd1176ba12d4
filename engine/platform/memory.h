// The process's memory as the system sees it, and the allocator settings that keep it from
// growing with the games: every scene load decodes all the game's images afresh after the reload
// before it freed them. Main thread only.
#pragma once

namespace platform {

// Resident memory now and at its peak so far (VmRSS and VmHWM), in MB; 0 where the system does
// not tell.
struct ProcessMemory {
  double resident_mb = 0, peak_mb = 0;
};
ProcessMemory process_memory();

// Big blocks (pixel buffers) each in a mapping of their own, given back to the system when freed.
// boot() sets this.
void keep_big_blocks_mapped();
// Gives the free memory the allocator holds back to the system: called once a scene is built,
// after the old scene's objects and images were freed and the new ones made.
void release_free_memory();

}  // namespace platform
