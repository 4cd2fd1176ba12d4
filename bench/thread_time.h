// CPU time of the calling thread, and the median of a frame's CPU time over several runs, for the
// benchmarks that time one frame's work through the real scene: the rest of the machine's load
// does not count.
#pragma once
#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Runs `frame` once to warm up, then `runs` times; the median CPU ms of those runs.
inline double median_thread_ms(const std::function<void()>& frame, int runs) {
  frame();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double t0 = thread_ms();
    frame();
    ms.push_back(thread_ms() - t0);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace bench
