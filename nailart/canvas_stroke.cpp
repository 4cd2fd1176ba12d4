// Stroke curves for the nail canvas: centripetal Catmull-Rom through the touch points, with a
// mirrored point standing in for the missing neighbour at either end of the stroke.
#include "nailart/canvas_stroke.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace nailcanvas {

namespace {

// Touches closer than this are the same place (a held finger): they add nothing to the path.
constexpr float kSamePlace = 0.05f;

// The four-a-step loop writes points as pairs of floats.
static_assert(sizeof(eng::Vec2) == 2 * sizeof(float));

eng::Vec2 mirror(eng::Vec2 p, eng::Vec2 about) { return about * 2.f - p; }

}  // namespace

void StrokePath::begin(eng::Vec2 p) {
  active_ = true;
  touches_[0] = p;
  touch_count_ = 1;
  count_ = 0;
}

void StrokePath::add(eng::Vec2 p) {
  count_ = 0;
  if (!active_) return begin(p);
  if ((p - touches_[touch_count_ - 1]).length() < kSamePlace) return;
  if (touch_count_ == 4) {
    touches_[0] = touches_[1], touches_[1] = touches_[2], touches_[2] = touches_[3];
    touch_count_ = 3;
  }
  touches_[touch_count_++] = p;
  const size_t n = static_cast<size_t>(touch_count_);
  if (n < 3) return;  // the first stretch waits for the touch after it
  const eng::Vec2 b = touches_[n - 3], c = touches_[n - 2];
  segment(n >= 4 ? touches_[n - 4] : mirror(c, b), b, c, p);
}

void StrokePath::finish(eng::Vec2 p) {
  if (!active_) {
    count_ = 0;
    return;
  }
  add(p);  // draws the stretch before p, if p moved
  const size_t n = static_cast<size_t>(touch_count_);
  if (n >= 2) {
    const eng::Vec2 b = touches_[n - 2], c = touches_[n - 1];
    segment(n >= 3 ? touches_[n - 3] : mirror(c, b), b, c, mirror(b, c));
  }
  active_ = false;
}

void StrokePath::segment(eng::Vec2 p0, eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3) {
  // Knot intervals are square roots of the chord lengths (the centripetal choice).
  auto knot = [](float chord) { return std::max(std::sqrt(chord), 1e-3f); };
  const float chord = (p2 - p1).length();
  const float t0 = 0, t1 = t0 + knot((p1 - p0).length()), t2 = t1 + knot(chord), t3 = t2 + knot((p3 - p2).length());
  // Pieces of about two pixels: finer than any dab spacing, so marks sit on the curve.
  const int n = std::clamp(static_cast<int>(std::ceil(chord * 1.25f / 2.f)), 1, 4096);
  // Room for the first point, the n new ones and the three a last step of four may write past
  // them.
  const size_t need = std::max<size_t>(count_, 1) + static_cast<size_t>(n) + 3;
  if (points_.size() < need) points_.resize(std::max(need, points_.size() * 2));
  if (count_ == 0) points_[count_++] = p1;
  const size_t first = count_;
  eng::Vec2* out = points_.data() + first - 1;  // out[i] is the segment's point i
  // Every division of the curve's blends is by a knot interval fixed for the segment: each is a
  // multiplication by that interval's reciprocal, worked out once here.
  const float step = (t2 - t1) / static_cast<float>(n);
  const float r10 = 1 / (t1 - t0), r21 = 1 / (t2 - t1), r32 = 1 / (t3 - t2), r20 = 1 / (t2 - t0), r31 = 1 / (t3 - t1);
  int i = 1;
#if defined(__SSE2__)
  // Four pieces a step: the same operations in the same order on four lanes, so the same floats
  // as the plain loop below gives.
  {
    const __m128 T0 = _mm_set1_ps(t0), T1 = _mm_set1_ps(t1), T2 = _mm_set1_ps(t2), T3 = _mm_set1_ps(t3);
    const __m128 S = _mm_set1_ps(step);
    const __m128 R10 = _mm_set1_ps(r10), R21 = _mm_set1_ps(r21), R32 = _mm_set1_ps(r32);
    const __m128 R20 = _mm_set1_ps(r20), R31 = _mm_set1_ps(r31);
    auto lin = [](eng::Vec2 a, __m128 u, eng::Vec2 b, __m128 v, __m128& x, __m128& y) {
      x = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a.x), u), _mm_mul_ps(_mm_set1_ps(b.x), v));
      y = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a.y), u), _mm_mul_ps(_mm_set1_ps(b.y), v));
    };
    // The last step may reach past the curve's end: its lanes from n on are worked out and dropped.
    for (; i < n; i += 4) {
      const __m128 I = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
      const __m128 t = _mm_add_ps(T1, _mm_mul_ps(S, I));
      __m128 a1x, a1y, a2x, a2y, a3x, a3y;
      lin(p0, _mm_mul_ps(_mm_sub_ps(T1, t), R10), p1, _mm_mul_ps(_mm_sub_ps(t, T0), R10), a1x, a1y);
      const __m128 u21 = _mm_mul_ps(_mm_sub_ps(T2, t), R21), v21 = _mm_mul_ps(_mm_sub_ps(t, T1), R21);
      lin(p1, u21, p2, v21, a2x, a2y);
      lin(p2, _mm_mul_ps(_mm_sub_ps(T3, t), R32), p3, _mm_mul_ps(_mm_sub_ps(t, T2), R32), a3x, a3y);
      const __m128 u20 = _mm_mul_ps(_mm_sub_ps(T2, t), R20), v20 = _mm_mul_ps(_mm_sub_ps(t, T0), R20);
      const __m128 u31 = _mm_mul_ps(_mm_sub_ps(T3, t), R31), v31 = _mm_mul_ps(_mm_sub_ps(t, T1), R31);
      const __m128 b1x = _mm_add_ps(_mm_mul_ps(a1x, u20), _mm_mul_ps(a2x, v20));
      const __m128 b1y = _mm_add_ps(_mm_mul_ps(a1y, u20), _mm_mul_ps(a2y, v20));
      const __m128 b2x = _mm_add_ps(_mm_mul_ps(a2x, u31), _mm_mul_ps(a3x, v31));
      const __m128 b2y = _mm_add_ps(_mm_mul_ps(a2y, u31), _mm_mul_ps(a3y, v31));
      const __m128 x = _mm_add_ps(_mm_mul_ps(b1x, u21), _mm_mul_ps(b2x, v21));
      const __m128 y = _mm_add_ps(_mm_mul_ps(b1y, u21), _mm_mul_ps(b2y, v21));
      float* o = &out[i].x;
      _mm_storeu_ps(o, _mm_unpacklo_ps(x, y));
      _mm_storeu_ps(o + 4, _mm_unpackhi_ps(x, y));
    }
    i = n;  // only the end itself is left
  }
#endif
  for (; i < n; ++i) {
    const float t = t1 + step * static_cast<float>(i);
    const eng::Vec2 a1 = p0 * ((t1 - t) * r10) + p1 * ((t - t0) * r10);
    const eng::Vec2 a2 = p1 * ((t2 - t) * r21) + p2 * ((t - t1) * r21);
    const eng::Vec2 a3 = p2 * ((t3 - t) * r32) + p3 * ((t - t2) * r32);
    const eng::Vec2 b1 = a1 * ((t2 - t) * r20) + a2 * ((t - t0) * r20);
    const eng::Vec2 b2 = a2 * ((t3 - t) * r31) + a3 * ((t - t1) * r31);
    out[i] = b1 * ((t2 - t) * r21) + b2 * ((t - t1) * r21);
  }
  out[n] = p2;
  count_ = first + n;
}

}  // namespace nailcanvas
