// xorshift128+ seeded through splitmix64.
#include "engine/core/random.h"

namespace eng {

// One 64-bit seed is expanded into two state words, which next_u64 then steps with shifts and
// xors; both range overloads map one such draw into their interval.
static uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::set_seed(uint64_t seed) {
  s_[0] = splitmix(seed);
  s_[1] = splitmix(seed);
}

uint64_t Random::next_u64() {
  uint64_t a = s_[0];
  const uint64_t b = s_[1];
  s_[0] = b;
  a ^= a << 23;
  s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  return s_[1] + b;
}

float Random::range(float lo, float hi) {
  // 24 random bits over [0, 2^24 - 1] so both ends are reachable.
  const float u = static_cast<float>(next_u64() >> 40) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * u;
}

int Random::range(int lo, int hi) {
  // An empty range returns without a draw, so the sequence does not advance.
  if (hi <= lo) return lo;
  // Widening first keeps hi - lo from overflowing int; range(-2, 3) has span 5 and yields -2 to 2.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return lo + static_cast<int>(next_u64() % span);
}

Random& random() {
  static Random r;
  return r;
}

}  // namespace eng
