// A seedable random source. The process has one shared source (`random()`); tests seed it.
#pragma once
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { set_seed(seed); }
  void set_seed(uint64_t seed);
  uint64_t next_u64();
  // Uniform float in the closed range [lo, hi].
  float range(float lo, float hi);
  // Uniform integer in the half-open range [lo, hi); returns lo when hi <= lo.
  int range(int lo, int hi);

 private:
  uint64_t s_[2];
};

Random& random();

}  // namespace eng
