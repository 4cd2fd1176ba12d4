// Stroke smoothing for the nail canvas: each touch point is the control point of a quadratic
// curve from the previous midpoint to the next one, so corners between frames become bends.
#include "nailart/canvas_stroke.h"

#include <algorithm>
#include <cmath>

namespace nailcanvas {

void StrokePath::begin(eng::Vec2 p) {
  active_ = true;
  last_touch_ = drawn_end_ = p;
  pieces_.clear();
}

void StrokePath::add(eng::Vec2 p) {
  pieces_.clear();
  if (!active_) {
    begin(p);
    return;
  }
  const eng::Vec2 mid = (last_touch_ + p) * 0.5f;
  curve(drawn_end_, last_touch_, mid);
  last_touch_ = p;
  drawn_end_ = mid;
}

void StrokePath::finish(eng::Vec2 p) {
  pieces_.clear();
  if (!active_) return;
  // The last bend goes through the final touch and the path ends exactly on it.
  const eng::Vec2 mid = (last_touch_ + p) * 0.5f;
  curve(drawn_end_, last_touch_, mid);
  const std::vector<eng::Vec2> first = pieces_;
  pieces_.clear();
  if ((p - mid).length() > 0) {
    pieces_ = first.empty() ? std::vector<eng::Vec2>{mid} : first;
    pieces_.push_back(p);
  } else {
    pieces_ = first;
  }
  drawn_end_ = p;
  active_ = false;
}

void StrokePath::curve(eng::Vec2 a, eng::Vec2 c, eng::Vec2 b) {
  const float rough = (c - a).length() + (b - c).length();
  if (rough <= 0) return;
  // Pieces of about two pixels: finer than any dab spacing, so marks sit on the curve.
  const int n = std::clamp(static_cast<int>(std::ceil(rough / 2.f)), 1, 4096);
  pieces_.push_back(a);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / n, u = 1 - t;
    pieces_.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
  }
}

}  // namespace nailcanvas
