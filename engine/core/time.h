// Frame time. Scaled time drives gameplay and frame tasks; unscaled time ignores time_scale;
// real time counts from the application's start across scene reloads. Tests drive it with an
// exact fixed step, so nothing here reads the wall clock.
#pragma once
#include <cstdint>

namespace eng {

struct Time {
  float delta = 0;           // scaled duration of the last frame, seconds
  float unscaled_delta = 0;  // the same before time_scale
  float time_scale = 1;
  float maximum_delta = 1.f / 3.f;  // a longer frame counts as this long
  double time = 0;           // scaled seconds since the scene world started
  double unscaled_time = 0;
  uint64_t frame = 0;        // number of the frame being run (1 for the first)
};

// Real seconds since the application started (the sum of every frame's unclamped step).
double real_time_since_startup();
void advance_real_time(double seconds);

// Frame pacing wishes of the game, read by the platform loop.
struct FramePacing {
  static inline int target_frame_rate = 60;  // frames per second; <= 0 means as fast as possible
  static inline int vsync_count = 0;         // 0: vertical sync off
};

}  // namespace eng
