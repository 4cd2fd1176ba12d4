// Keyed curves: cubic Hermite between keys with in/out tangents, clamped to the first and last
// key outside the key range. Authored in the scene; several moves rewrite a key before they run.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
  float time = 0;
  float value = 0;
  float in_tangent = 0;   // slope (value per unit time) arriving at the key
  float out_tangent = 0;  // slope leaving the key
};

class Curve {
 public:
  Curve() = default;
  Curve(std::initializer_list<Keyframe> keys);
  // A two-key ease from (t0, a) to (t1, b) with flat tangents: a + (b - a)(3s^2 - 2s^3).
  static Curve ease(float t0, float a, float t1, float b);
  static Curve linear(float t0, float a, float t1, float b);

  // Value at time t. No keys: 0. One key: its value. Outside the range: the end key's value.
  float evaluate(float t) const;
  float operator()(float t) const { return evaluate(t); }

  int length() const { return static_cast<int>(keys_.size()); }
  const Keyframe& key(int i) const { return keys_.at(static_cast<std::size_t>(i)); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  // Replaces key i (keys stay sorted by time). Returns the key's new index, or -1 if i is out of range.
  int move_key(int i, Keyframe k);
  // Inserts a key in time order; returns its index.
  int add_key(Keyframe k);
  float start_time() const { return keys_.empty() ? 0 : keys_.front().time; }
  float end_time() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace eng
