// The one way to move something over frames: a ramp of a value from `from` to `to` at `rate` units
// a second of frame time, stepped once per frame by the task that owns the move. The end rule is
// named at the call, so how many frames a move takes stays exact and readable.
//
//   eng::Ramp r(0, 1, kRate, eng::End::Reached);
//   while (r.step(time.delta)) { apply(curve.evaluate(r.value())); co_await eng::next_frame(); }
//
// `step` tests the end rule first, at the start of the frame, and only then advances, so the last
// value written may lie one step beyond `to` (a curve clamps it; write the exact end afterwards
// where the pose must land on it). The ramp runs in the direction from `from` to `to`.
#pragma once

namespace eng {

enum class End {
  Reached,  // done once the value has reached `to` (the classic `while (t < 1)`)
  Passed,   // done only once the value has gone beyond `to` (`while (t <= 1)`): one more step
};

template <class T>
class BasicRamp {
 public:
  constexpr BasicRamp(T from, T to, T rate, End rule)
      : v_(from), to_(to), rate_(rate), up_(!(to < from)), rule_(rule) {}

  // Advances by rate × dt and returns true, unless the ramp has ended by its rule.
  constexpr bool step(T dt) {
    if (done()) return false;
    v_ = up_ ? v_ + rate_ * dt : v_ - rate_ * dt;
    return true;
  }
  constexpr bool done() const {
    const bool reached = up_ ? !(v_ < to_) : !(v_ > to_);
    const bool passed = up_ ? v_ > to_ : v_ < to_;
    return rule_ == End::Reached ? reached : passed;
  }
  constexpr T value() const { return v_; }
  // Starts the step `dt` ahead of `from` without a frame of its own (a move that writes its first
  // step in the starting call and then tests the rule).
  constexpr void advance(T dt) { v_ = up_ ? v_ + rate_ * dt : v_ - rate_ * dt; }

 private:
  T v_, to_, rate_;
  bool up_;
  End rule_;
};

using Ramp = BasicRamp<float>;
using RampD = BasicRamp<double>;  // fades accumulate in double precision

}  // namespace eng
