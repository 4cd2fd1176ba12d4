// Keyed curve evaluation (cubic Hermite) and key editing.
#include "engine/core/curve.h"

#include <algorithm>

namespace eng {

// Keys are kept sorted by time, by a stable sort here and by ordered insertion in add_key, and
// evaluate relies on that for its binary search. The two factories build two-key curves that
// differ only in their tangents.
Curve::Curve(std::initializer_list<Keyframe> keys) : keys_(keys) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::ease(float t0, float a, float t1, float b) { return Curve{{t0, a, 0, 0}, {t1, b, 0, 0}}; }

Curve Curve::linear(float t0, float a, float t1, float b) {
  // Two keys at the same time would divide by zero, so the slope falls back to flat.
  const float s = t1 != t0 ? (b - a) / (t1 - t0) : 0;
  return Curve{{t0, a, s, s}, {t1, b, s, s}};
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Last key whose time is <= t.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  // The end checks above place t strictly inside the key range, so a key exists on both sides.
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. An ease
  // from (0, 0) to (2, 10) at t = 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  return h00 * k0.value + h10 * dt * k0.out_tangent + h01 * k1.value + h11 * dt * k1.in_tangent;
}

int Curve::move_key(int i, Keyframe k) {
  if (i < 0 || i >= length()) return -1;
  keys_.erase(keys_.begin() + i);
  // The new index counts without the old key: with times 0, 1, 2, moving key 0 to 1.5 returns 1.
  return add_key(k);
}

int Curve::add_key(Keyframe k) {
  // A key with an equal time goes in after the ones already there.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float v, const Keyframe& key) { return v < key.time; });
  it = keys_.insert(it, k);
  return static_cast<int>(it - keys_.begin());
}

}  // namespace eng
