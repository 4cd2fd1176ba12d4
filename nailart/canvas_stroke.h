// The path of one stroke on the nail canvas: touch points joined by a centripetal Catmull-Rom
// curve (it passes through every touch, bends smoothly and never loops or overshoots between
// close points), flattened into short straight pieces; and walkers that drop marks (dabs, stars,
// stamps, spray bursts) at even spacing along those pieces, carrying the remainder from one
// frame's piece to the next so spacing does not depend on the touch rate.
// Canvas pixels throughout; leans on eng::Vec2 only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace nailcanvas {

class StrokePath {
 public:
  // A new stroke at p. The stroke's first mark belongs at p; pieces() is empty.
  void begin(eng::Vec2 p);
  // The touch moved to p: pieces() holds the newly drawable part of the path. The curve into a
  // touch is known only once the next touch arrives, so each call draws up to the touch before.
  void add(eng::Vec2 p);
  // The touch ended at p: pieces() holds the rest of the path up to p, and the stroke is over.
  void finish(eng::Vec2 p);

  bool active() const { return active_; }
  // Points of the pieces made by the last call: a polyline, empty or of two points or more.
  std::span<const eng::Vec2> pieces() const { return {points_.data(), count_}; }
  // The latest touch.
  eng::Vec2 last_touch() const { return touch_count_ == 0 ? eng::Vec2{} : touches_[touch_count_ - 1]; }

 private:
  // Appends the curve from b to c, with a before b and d after c, to the pieces.
  void segment(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d);

  bool active_ = false;
  eng::Vec2 touches_[4] = {};  // the last four at most, oldest first
  int touch_count_ = 0;
  // The pieces are its first count_ points; it only grows, so a touch's points are written in
  // place rather than zeroed first.
  std::vector<eng::Vec2> points_;
  size_t count_ = 0;
};

// Places marks every `spacing` pixels along a polyline. The first mark after reset() comes
// `first` pixels along the path.
class Spacer {
 public:
  void reset(float first) {
    to_next_ = first;
    walked_ = 0;
  }
  // Calls mark(point, distance) for each mark on the polyline, where distance is how far along
  // the stroke the mark lies, and keeps the distance left to the next one. `spacing` is read
  // after every mark, so a caller may jitter it through the reference it passes.
  template <class Mark>
  void walk(std::span<const eng::Vec2> line, const float& spacing, Mark&& mark) {
    // Held in locals while marks are laid, so they stay in registers.
    float to_next = to_next_, walked = walked_;
    for (size_t i = 1; i < line.size(); ++i) {
      const eng::Vec2 a = line[i - 1], b = line[i];
      const float len = (b - a).length();
      float at = 0;
      while (len - at >= to_next) {
        at += to_next;
        mark(a + (b - a) * (at / len), walked + at);
        to_next = spacing > 0.25f ? spacing : 0.25f;
      }
      to_next -= len - at;
      walked += len;
    }
    to_next_ = to_next;
    walked_ = walked;
  }
  // Length of the path walked since reset().
  float walked() const { return walked_; }
  // How far the path has gone since the last mark, for marks `spacing` apart.
  float since_mark(float spacing) const { return std::max(0.f, spacing - to_next_); }

 private:
  float to_next_ = 0;
  float walked_ = 0;
};

}  // namespace nailcanvas
