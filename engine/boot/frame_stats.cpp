// Frame-time histogram and its one-line summary (frame_stats.h).
#include "engine/boot/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

void FrameStats::frame(Clock::time_point at) {
  if (frames_ > 0) {
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(at - last_).count());
    total_ms_ += ms;
    worst_ms_ = std::max(worst_ms_, ms);
    ++bins_[static_cast<size_t>(std::min(static_cast<double>(kBins - 1), std::floor(ms * 10)))];
  }
  last_ = at;
  ++frames_;
}

double FrameStats::fps() const {
  return intervals() > 0 && total_ms_ > 0 ? 1000.0 * static_cast<double>(intervals()) / total_ms_ : 0;
}

double FrameStats::percentile_ms(double share) const {
  const int64_t n = intervals();
  if (n == 0) return 0;
  // The smallest bin whose running count reaches the share of all intervals.
  const auto want = static_cast<int64_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(n)));
  int64_t seen = 0;
  for (int i = 0; i < kBins; ++i) {
    seen += bins_[static_cast<size_t>(i)];
    // The bin's upper edge, but never past the longest interval seen.
    if (seen >= std::max<int64_t>(want, 1)) return std::min((i + 1) / 10.0, worst_ms_);
  }
  return std::min(kBins / 10.0, worst_ms_);
}

std::string FrameStats::summary() const {
  if (intervals() == 0) return {};
  char line[200];
  std::snprintf(line, sizeof line,
                "Frame times: %lld frames over %.1f s, %.1f fps, interval median %.1f ms, p99 %.1f ms, worst %.1f ms",
                static_cast<long long>(frames_), total_ms_ / 1000.0, fps(), percentile_ms(0.5), percentile_ms(0.99),
                worst_ms_);
  return line;
}

}  // namespace eng
