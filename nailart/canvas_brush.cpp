// Dab masks, stamps and the blend, erase and compose loops of the nail canvas.
// Each row loop comes twice: a plain loop, and an SSE2 loop of four pixels a step (the plain loop
// takes the last few); the two give the same bytes (the canvas tests compare them).
// Sections: layers | masks and stamps | row loops | stamps, erasing and composing
#include "nailart/canvas_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nailcanvas {

// ---- layers ------------------------------------------------------------------------------------

void Layer::reset(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  px.assign(static_cast<size_t>(width) * height * 4, 0);
  used = false;
}

void Layer::clear() {
  std::fill(px.begin(), px.end(), uint8_t{0});
  used = false;
}

// ---- masks and stamps ----------------------------------------------------------------------------

namespace {

// Opaque middles at least this many pixels long are copied (or cleared) instead of blended.
constexpr int kCopyFrom = 16;

// Lays out a row span of a picture w pixels wide for the four-pixel row loops. The run grows to
// whole steps into the empty pixels beside it where the picture has them (blending an empty pixel
// leaves the layer's bytes as they are); a short middle is blended with the rest, and a long one
// shrinks so both rims are whole steps (blending a fully covering pixel gives the bytes of copying
// it).
RowSpan laid_out(RowSpan s, int w) {
  if (s.last <= s.first) return {};
  int extra = (4 - (s.last - s.first) % 4) % 4;
  const int right = std::min(extra, w - s.last);
  s.last += right;
  extra -= right;
  s.first -= std::min(extra, s.first);
  if (s.core_last - s.core_first < kCopyFrom) {
    s.core_first = s.core_last = s.last;
  } else {
    s.core_first = std::min(s.first + (s.core_first - s.first + 3) / 4 * 4, s.core_last);
    s.core_last = std::max(s.last - (s.last - s.core_last + 3) / 4 * 4, s.core_first);
  }
  return s;
}

// Row spans of a w x h picture: `empty(x, y)` for pixels that blending leaves as they are,
// `full(x, y)` for fully covering ones.
template <class Empty, class Full>
std::vector<RowSpan> row_spans(int w, int h, Empty empty, Full full) {
  std::vector<RowSpan> rows(static_cast<size_t>(std::max(h, 0)));
  for (int y = 0; y < h; ++y) {
    int a = 0, b = w;
    while (a < b && empty(a, y)) ++a;
    while (b > a && empty(b - 1, y)) --b;
    int core_a = a, core_b = a;
    for (int x = a; x < b;) {
      if (!full(x, y)) {
        ++x;
        continue;
      }
      int e = x;
      while (e < b && full(e, y)) ++e;
      if (e - x > core_b - core_a) core_a = x, core_b = e;
      x = e;
    }
    rows[static_cast<size_t>(y)] = laid_out({a, core_a, core_b, b}, w);
  }
  return rows;
}

// Spans of a premultiplied picture: empty where all four bytes are 0, full where alpha is 255.
std::vector<RowSpan> pixel_spans(const uint8_t* rgba, int w, int h) {
  auto at = [=](int x, int y) { return rgba + (static_cast<size_t>(y) * w + x) * 4; };
  return row_spans(
      w, h, [&](int x, int y) { const uint8_t* p = at(x, y); return (p[0] | p[1] | p[2] | p[3]) == 0; },
      [&](int x, int y) { return at(x, y)[3] == 255; });
}

}  // namespace

float dab_feather(float diameter) { return std::max(1.f, 0.15f * diameter * 0.5f); }

DabMask make_dab_mask(float diameter) {
  diameter = std::max(diameter, 0.5f);
  DabMask m;
  m.size = static_cast<int>(std::ceil(diameter)) + 2;
  m.alpha.assign(static_cast<size_t>(m.size) * m.size, 0);
  const float c = m.size * 0.5f, r = diameter * 0.5f, f = dab_feather(diameter);
  for (int y = 0; y < m.size; ++y)
    for (int x = 0; x < m.size; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float cover = std::clamp((r - std::sqrt(dx * dx + dy * dy)) / f, 0.f, 1.f);
      m.alpha[static_cast<size_t>(y) * m.size + x] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  const uint8_t* alpha = m.alpha.data();
  const int n = m.size;
  m.rows = row_spans(
      n, n, [=](int x, int y) { return alpha[static_cast<size_t>(y) * n + x] == 0; },
      [=](int x, int y) { return alpha[static_cast<size_t>(y) * n + x] == 255; });
  return m;
}

Stamp stamp_from_mask(const DabMask& mask, Rgba8 c) {
  Stamp s;
  s.width = s.height = mask.size;
  const size_t n = mask.alpha.size();
  s.rgba.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = div255(uint32_t{mask.alpha[i]} * c.a);
    s.rgba[i * 4 + 0] = static_cast<uint8_t>(div255(c.r * a));
    s.rgba[i * 4 + 1] = static_cast<uint8_t>(div255(c.g * a));
    s.rgba[i * 4 + 2] = static_cast<uint8_t>(div255(c.b * a));
    s.rgba[i * 4 + 3] = static_cast<uint8_t>(a);
  }
  s.rows = pixel_spans(s.rgba.data(), s.width, s.height);
  return s;
}

Stamp stamp_from_premultiplied(int w, int h, const uint8_t* rgba) {
  Stamp s;
  s.width = std::max(w, 0);
  s.height = std::max(h, 0);
  const size_t n = static_cast<size_t>(s.width) * s.height;
  s.rgba.assign(rgba, rgba + n * 4);
  s.rows = n ? pixel_spans(s.rgba.data(), s.width, s.height) : std::vector<RowSpan>(static_cast<size_t>(s.height));
  return s;
}

// ---- row loops -----------------------------------------------------------------------------------

void over_row_portable(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 4) {
    const uint32_t inv = 255u - src[3];
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>(src[c] + div255(dst[c] * inv));
  }
}

void atop_row_portable(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 4) {
    if (dst[3] == 0) continue;
    const uint32_t inv = 255u - src[3];
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>(src[c] + div255(dst[c] * inv));
  }
}

void erase_row_portable(uint8_t* __restrict dst, const uint8_t* __restrict cover, int n) {
  for (int i = 0; i < n; ++i, dst += 4) {
    const uint32_t inv = 255u - cover[i];
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>(div255(dst[c] * inv));
  }
}

#if defined(__SSE2__)

namespace {

// d * f / 255, rounded, on eight 16-bit lanes holding bytes.
inline __m128i mul_div255(__m128i d, __m128i f) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, f), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// dst * (255 - src.a) / 255 for four pixels, all four bytes.
inline __m128i under_src(__m128i d, __m128i s) {
  const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
  const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  const __m128i ilo = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
  const __m128i ihi = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
  const __m128i lo = mul_div255(_mm_unpacklo_epi8(d, zero), ilo);
  const __m128i hi = mul_div255(_mm_unpackhi_epi8(d, zero), ihi);
  return _mm_packus_epi16(lo, hi);
}

inline __m128i load4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i over4(__m128i d, __m128i s) { return _mm_add_epi8(s, under_src(d, s)); }

inline __m128i atop4(__m128i d, __m128i s) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Keep dst's alpha byte, and the whole pixel where that alpha is 0.
  const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), _mm_setzero_si128()), alpha);
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, over4(d, s)));
}

// `c` holds four cover bytes in its low 32 bits.
inline __m128i erase4(__m128i d, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  c = _mm_unpacklo_epi8(c, c);
  c = _mm_unpacklo_epi16(c, c);  // each cover byte four times: one per byte of its pixel
  const __m128i inv = _mm_xor_si128(c, _mm_set1_epi8(static_cast<char>(0xFF)));
  const __m128i lo = mul_div255(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inv, zero));
  const __m128i hi = mul_div255(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inv, zero));
  return _mm_packus_epi16(lo, hi);
}

// Runs `op` over n pixels of dst four at a time, with SrcBytes bytes of src per pixel, and
// `tail` (the plain loop) over the last one to three.
template <int SrcBytes, class Op, class Tail>
inline void rows_of_four(uint8_t* __restrict dst, const uint8_t* __restrict src, int n, Op op, Tail tail) {
  int i = 0;
  for (; i + 4 <= n; i += 4, dst += 16, src += 4 * SrcBytes) {
    __m128i s;
    if constexpr (SrcBytes == 4) {
      s = load4(src);
    } else {
      int32_t c4;
      std::memcpy(&c4, src, 4);
      s = _mm_cvtsi32_si128(c4);
    }
    store4(dst, op(load4(dst), s));
  }
  if (i < n) tail(dst, src, n - i);
}

inline void over_run(uint8_t* dst, const uint8_t* src, int n) { rows_of_four<4>(dst, src, n, over4, over_row_portable); }
inline void erase_run(uint8_t* dst, const uint8_t* cover, int n) {
  rows_of_four<1>(dst, cover, n, erase4, erase_row_portable);
}

}  // namespace

void over_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  rows_of_four<4>(dst, src, n, over4, over_row_portable);
}
void atop_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  rows_of_four<4>(dst, src, n, atop4, atop_row_portable);
}
void erase_row(uint8_t* __restrict dst, const uint8_t* __restrict cover, int n) {
  rows_of_four<1>(dst, cover, n, erase4, erase_row_portable);
}

#else

namespace {
inline void over_run(uint8_t* dst, const uint8_t* src, int n) { over_row_portable(dst, src, n); }
inline void erase_run(uint8_t* dst, const uint8_t* cover, int n) { erase_row_portable(dst, cover, n); }
}  // namespace

void over_row(uint8_t* dst, const uint8_t* src, int n) { over_row_portable(dst, src, n); }
void atop_row(uint8_t* dst, const uint8_t* src, int n) { atop_row_portable(dst, src, n); }
void erase_row(uint8_t* dst, const uint8_t* cover, int n) { erase_row_portable(dst, cover, n); }

#endif

// ---- stamps, erasing and composing ---------------------------------------------------------------

namespace {

// Rows of a picture of `rows` spans at (x, y): lay(layer row, first, copy_first, copy_last, last)
// for each row with any coverage, in layer columns. Returns the rectangle of layer pixels laid.
template <class Lay>
eng::RectI lay_rows(const Layer& dst, const std::vector<RowSpan>& rows, int x, int y, int w, int h, Lay lay) {
  const int y0 = std::max(y, 0), y1 = std::min(y + h, dst.height);
  // Wholly inside, the spans are used as laid out; across an edge they are clipped, and the row
  // loops take the odd pixels left over.
  const bool inside = x >= 0 && x + w <= dst.width;
  int tx0 = dst.width, tx1 = 0, ty0 = y1, ty1 = y0;
  for (int yy = y0; yy < y1; ++yy) {
    const RowSpan& s = rows[static_cast<size_t>(yy - y)];
    int x0 = x + s.first, c0 = x + s.core_first, c1 = x + s.core_last, x1 = x + s.last;
    if (!inside) {
      x0 = std::max(x0, 0);
      x1 = std::min(x1, dst.width);
      c0 = std::clamp(c0, x0, std::max(x0, x1));
      c1 = std::clamp(c1, c0, std::max(c0, x1));
    }
    if (x1 <= x0) continue;
    lay(yy, x0, c0, c1, x1);
    tx0 = std::min(tx0, x0);
    tx1 = std::max(tx1, x1);
    ty0 = std::min(ty0, yy);
    ty1 = yy + 1;
  }
  if (tx1 <= tx0) return {};
  return {tx0, ty0, tx1 - tx0, ty1 - ty0};
}

}  // namespace

eng::RectI blend_stamp(Layer& dst, const Stamp& s, int x, int y) {
  const eng::RectI r = lay_rows(dst, s.rows, x, y, s.width, s.height, [&](int yy, int x0, int c0, int c1, int x1) {
    uint8_t* row = dst.row(yy);
    const uint8_t* src = &s.rgba[static_cast<size_t>(yy - y) * s.width * 4];
    auto at = [x](int column) { return static_cast<size_t>(column - x) * 4; };
    over_run(row + static_cast<size_t>(x0) * 4, src + at(x0), c0 - x0);
    if (c1 > c0) std::memcpy(row + static_cast<size_t>(c0) * 4, src + at(c0), static_cast<size_t>(c1 - c0) * 4);
    over_run(row + static_cast<size_t>(c1) * 4, src + at(c1), x1 - c1);
  });
  if (!r.empty()) dst.used = true;
  return r;
}

eng::RectI erase_mask(Layer& dst, const DabMask& mask, int x, int y) {
  return lay_rows(dst, mask.rows, x, y, mask.size, mask.size, [&](int yy, int x0, int c0, int c1, int x1) {
    uint8_t* row = dst.row(yy);
    const uint8_t* cover = &mask.alpha[static_cast<size_t>(yy - y) * mask.size];
    erase_run(row + static_cast<size_t>(x0) * 4, cover + (x0 - x), c0 - x0);
    if (c1 > c0) std::memset(row + static_cast<size_t>(c0) * 4, 0, static_cast<size_t>(c1 - c0) * 4);
    erase_run(row + static_cast<size_t>(c1) * 4, cover + (c1 - x), x1 - c1);
  });
}

void compose(const eng::Image& base, const Layer* const* layers, int layer_count, eng::RectI r,
             eng::Image& out) {
  r = r.clipped(std::min(base.width, out.width), std::min(base.height, out.height));
  if (r.empty()) return;
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint8_t* o = out.at(r.x, y);
    std::memcpy(o, base.at(r.x, y), static_cast<size_t>(r.w) * 4);
    for (int i = 0; i < layer_count; ++i)
      if (layers[i] && layers[i]->used) atop_row(o, layers[i]->row(y) + static_cast<size_t>(r.x) * 4, r.w);
  }
}

}  // namespace nailcanvas
