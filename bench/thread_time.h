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

// Runs `frame` once to warm up, then `runs` times; the median of what `counter` (a reading of the
// calling thread, such as its CPU time) rose by over each of those runs.
template <class Counter>
auto median_rise(const std::function<void()>& frame, int runs, Counter counter) {
  frame();
  std::vector<decltype(counter())> rises;
  for (int i = 0; i < runs; ++i) {
    const auto before = counter();
    frame();
    rises.push_back(counter() - before);
  }
  std::sort(rises.begin(), rises.end());
  return rises[rises.size() / 2];
}

// The median CPU ms of `runs` runs of `frame`, after one to warm up.
inline double median_thread_ms(const std::function<void()>& frame, int runs) { return median_rise(frame, runs, thread_ms); }

}  // namespace bench
