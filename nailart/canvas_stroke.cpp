// Stroke curves for the nail canvas: centripetal Catmull-Rom through the touch points, with a
// mirrored point standing in for the missing neighbour at either end of the stroke.
#include "nailart/canvas_stroke.h"

#include <algorithm>
#include <cmath>

namespace nailcanvas {

namespace {

// Touches closer than this are the same place (a held finger): they add nothing to the path.
constexpr float kSamePlace = 0.05f;

eng::Vec2 mirror(eng::Vec2 p, eng::Vec2 about) { return about * 2.f - p; }

}  // namespace

void StrokePath::begin(eng::Vec2 p) {
  active_ = true;
  touches_.assign(1, p);
  pieces_.clear();
}

void StrokePath::add(eng::Vec2 p) {
  pieces_.clear();
  if (!active_) return begin(p);
  if ((p - touches_.back()).length() < kSamePlace) return;
  touches_.push_back(p);
  if (touches_.size() > 4) touches_.erase(touches_.begin());
  const size_t n = touches_.size();
  if (n < 3) return;  // the first stretch waits for the touch after it
  const eng::Vec2 b = touches_[n - 3], c = touches_[n - 2];
  segment(n >= 4 ? touches_[n - 4] : mirror(c, b), b, c, p);
}

void StrokePath::finish(eng::Vec2 p) {
  if (!active_) {
    pieces_.clear();
    return;
  }
  add(p);  // draws the stretch before p, if p moved
  const size_t n = touches_.size();
  if (n >= 2) {
    const eng::Vec2 b = touches_[n - 2], c = touches_[n - 1];
    segment(n >= 3 ? touches_[n - 3] : mirror(c, b), b, c, mirror(b, c));
  }
  active_ = false;
}

void StrokePath::segment(eng::Vec2 p0, eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3) {
  // Knot intervals are square roots of the chord lengths (the centripetal choice).
  auto knot = [](eng::Vec2 a, eng::Vec2 b) { return std::max(std::sqrt((b - a).length()), 1e-3f); };
  const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float chord = (p2 - p1).length();
  // Pieces of about two pixels: finer than any dab spacing, so marks sit on the curve.
  const int n = std::clamp(static_cast<int>(std::ceil(chord * 1.25f / 2.f)), 1, 4096);
  if (pieces_.empty()) pieces_.push_back(p1);
  for (int i = 1; i <= n; ++i) {
    if (i == n) {
      pieces_.push_back(p2);
      break;
    }
    const float t = t1 + (t2 - t1) * static_cast<float>(i) / n;
    const eng::Vec2 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const eng::Vec2 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const eng::Vec2 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const eng::Vec2 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const eng::Vec2 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    pieces_.push_back(b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1)));
  }
}

}  // namespace nailcanvas
