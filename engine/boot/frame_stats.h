// Frame-time statistics of a run: the real time between one presented frame and the next,
// gathered into a histogram (constant memory however long the game runs) and summed up in one
// line for the engine log when the game quits, so a player can see how smoothly it ran.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace eng {

class FrameStats {
 public:
  using Clock = std::chrono::steady_clock;

  // A frame was presented at `at`; the interval since the one before counts.
  void frame(Clock::time_point at);
  void frame() { frame(Clock::now()); }

  int64_t frames() const { return frames_; }  // presented frames
  int64_t intervals() const { return frames_ > 0 ? frames_ - 1 : 0; }
  // Frames per second over the whole run (intervals / their total time); 0 with fewer than two.
  double fps() const;
  // The interval that this share (0..1) of all intervals is at most, in ms, to 0.1 ms above
  // (intervals of a second or more count as one second) and never above the worst; 0 without
  // intervals.
  double percentile_ms(double share) const;
  double worst_ms() const { return worst_ms_; }
  // "Frame times: 612 frames over 10.2 s, 59.9 fps, interval median 16.7 ms, p99 18.4 ms, worst
  // 31.0 ms"; empty with fewer than two frames.
  std::string summary() const;

 private:
  static constexpr int kBins = 10000;  // 0.1 ms each, up to 1 s
  std::array<uint32_t, kBins> bins_{};
  Clock::time_point last_{};
  int64_t frames_ = 0;
  double total_ms_ = 0, worst_ms_ = 0;
};

}  // namespace eng
