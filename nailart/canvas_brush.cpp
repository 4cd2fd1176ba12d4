// Dab masks, stamps and the blend, erase and compose loops of the nail canvas.
// Each row loop comes in three forms: the plain loop, SSE2 (four pixels a step) and AVX2 (eight),
// SSE2 leaving the last few pixels to the plain loop and AVX2 ending a run with a step over its
// last pixels; all give the same bytes (the canvas tests compare them). Laying marks and
// composing are written once over the row loops (canvas_kernels.inl) and built in each form; the
// widest the CPU runs is chosen at start-up.
// Sections: layers | masks and stamps | row loops | forms and dispatch | stamps, erasing and
// composing
#include "nailart/canvas_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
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
constexpr int kCopyFrom = 8;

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
    RowSpan s = laid_out({a, core_a, core_b, b, 0, 0}, w);
    if (core_b > core_a) s.full_first = core_a, s.full_last = core_b;
    rows[static_cast<size_t>(y)] = s;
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

// Whether blending each of the n premultiplied pixels at px over the opaque pixel `core` gives
// `core` (as over_row_portable would), and every opaque pixel among them is `core`.
bool keeps(const uint8_t* core, const uint8_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i, px += 4) {
    if (px[3] == 255 && std::memcmp(px, core, 4) != 0) return false;
    uint8_t laid[4];
    std::memcpy(laid, core, 4);
    over_row_portable(laid, px, 1);
    if (std::memcmp(laid, core, 4) != 0) return false;
  }
  return true;
}

// Stamp::keeps_core of a stamp whose pixels are set.
bool core_kept(const Stamp& s) {
  const size_t n = static_cast<size_t>(s.width) * s.height;
  const uint8_t* px = s.rgba.data();
  for (size_t i = 0; i < n; ++i)
    if (px[i * 4 + 3] == 255) return keeps(px + i * 4, px, n);
  return false;  // no full coverage
}

// Padded::pairs and paired of a padded picture, from the rows' spans and the w-wide picture.
void pair_runs(Padded& p, const std::vector<RowSpan>& rows, int w, const uint8_t* px, int bpp) {
  for (int y = p.row0; y < p.row1; ++y) {
    const RowSpan& s = rows[static_cast<size_t>(y)];
    if ((s.last - s.first) % 4 != 0 || s.first < 0 || s.last > w) return;  // no pairs
  }
  std::vector<Padded::Pair> left;  // runs left over: column in col0, row in row0
  for (int y = p.row0; y < p.row1; ++y) {
    const RowSpan& s = rows[static_cast<size_t>(y)];
    const auto r = static_cast<uint16_t>(y - p.row0);
    int c = s.first;
    for (; c + 8 <= s.last; c += 8)
      p.pairs.push_back({r, static_cast<uint16_t>(c), r, static_cast<uint16_t>(c + 4)});
    if (c < s.last) left.push_back({r, static_cast<uint16_t>(c), 0, 0});
  }
  p.joined = static_cast<int>(p.pairs.size());
  for (size_t i = 0; i < left.size(); i += 2) {
    const Padded::Pair& b = left[std::min(i + 1, left.size() - 1)];
    p.pairs.push_back({left[i].row0, left[i].col0, b.row0, b.col0});
  }
  p.paired.reserve(p.pairs.size() * 8 * bpp);
  auto run = [&](int r, int c) {
    const uint8_t* at = px + (static_cast<size_t>(p.row0 + r) * w + c) * bpp;
    p.paired.insert(p.paired.end(), at, at + 4 * bpp);
  };
  for (const Padded::Pair& q : p.pairs) run(q.row0, q.col0), run(q.row1, q.col1);
}

// The padded copy of a w x h picture with `bpp` bytes a pixel (4 for stamps, 1 for coverage),
// when it is narrow enough.
Padded padded_rows(const std::vector<RowSpan>& rows, int w, int h, const uint8_t* px, int bpp) {
  Padded p;
  if (w <= 0 || h <= 0 || w > Padded::kUpTo) return p;
  int x0 = w, x1 = 0, y0 = h, y1 = 0;
  for (int y = 0; y < h; ++y) {
    const RowSpan& s = rows[static_cast<size_t>(y)];
    if (s.last <= s.first) continue;
    x0 = std::min(x0, s.first), x1 = std::max(x1, s.last);
    y0 = std::min(y0, y), y1 = y + 1;
  }
  p.width = (w + 7) / 8 * 8;
  if (y1 <= y0) return p;  // nothing to lay: rows [0, 0)
  p.row0 = y0, p.row1 = y1;
  p.bounds = {x0, y0, x1 - x0, y1 - y0};
  const size_t row_bytes = static_cast<size_t>(p.width) * bpp;
  p.px.assign(row_bytes * (y1 - y0), 0);
  p.steps.resize(static_cast<size_t>(y1 - y0) * 2);
  for (int y = y0; y < y1; ++y) {
    const RowSpan& s = rows[static_cast<size_t>(y)];
    const int first = s.last > s.first ? std::min(s.first, p.width - 8) : 0;
    const int last = s.last > s.first ? std::max(s.last - 8, first) : 0;
    p.steps[static_cast<size_t>(y - y0) * 2] = static_cast<uint8_t>(first);
    p.steps[static_cast<size_t>(y - y0) * 2 + 1] = static_cast<uint8_t>(last);
  }
  for (int y = y0; y < y1; ++y)
    std::memcpy(&p.px[row_bytes * (y - y0)], px + static_cast<size_t>(y) * w * bpp, static_cast<size_t>(w) * bpp);
  pair_runs(p, rows, w, px, bpp);
  return p;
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
  m.padded = padded_rows(m.rows, n, n, alpha, 1);
  return m;
}

Stamp stamp_from_mask(const DabMask& mask, Rgba8 c) {
  Stamp s;
  s.width = s.height = mask.size;
  const size_t n = mask.alpha.size();
  // Each pixel depends on its coverage byte alone: the 256 possible pixels are worked out once.
  uint32_t by_cover[256];
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t a = div255(v * c.a);
    const uint8_t px[4] = {static_cast<uint8_t>(div255(c.r * a)), static_cast<uint8_t>(div255(c.g * a)),
                           static_cast<uint8_t>(div255(c.b * a)), static_cast<uint8_t>(a)};
    std::memcpy(&by_cover[v], px, 4);
  }
  s.rgba.resize(n * 4);
  uint8_t* out = s.rgba.data();
  for (size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, &by_cover[mask.alpha[i]], 4);
  // Opaque paint keeps the mask's coverage as the stamp's alpha: a pixel is empty exactly where the
  // mask is 0 and full where it is 255, so the mask's spans are the stamp's (picking a colour need
  // not scan the stamp again).
  s.rows = c.a == 255 ? mask.rows : pixel_spans(s.rgba.data(), s.width, s.height);
  s.padded = padded_rows(s.rows, s.width, s.height, s.rgba.data(), 4);
  // Its pixels are the table's: asking the table is asking the stamp (the unused entries
  // included, which can only say no where the stamp would say yes).
  const uint8_t* full = reinterpret_cast<const uint8_t*>(&by_cover[255]);
  s.keeps_core = full[3] == 255 && keeps(full, reinterpret_cast<const uint8_t*>(by_cover), 256);
  return s;
}

Stamp stamp_from_premultiplied(int w, int h, const uint8_t* rgba) {
  Stamp s;
  s.width = std::max(w, 0);
  s.height = std::max(h, 0);
  const size_t n = static_cast<size_t>(s.width) * s.height;
  s.rgba.assign(rgba, rgba + n * 4);
  s.rows = n ? pixel_spans(s.rgba.data(), s.width, s.height) : std::vector<RowSpan>(static_cast<size_t>(s.height));
  s.padded = padded_rows(s.rows, s.width, s.height, s.rgba.data(), 4);
  s.keeps_core = core_kept(s);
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

// ---- forms and dispatch ----------------------------------------------------------------------------

namespace {

// The row loops used for laying marks answer whether they changed any byte: rows whose paint
// stays as it was need no composing.

// The plain loops, comparing each pixel before and after.
inline bool plain_over(uint8_t* dst, const uint8_t* src, int n) {
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    uint8_t before[4];
    std::memcpy(before, dst + i * 4, 4);
    over_row_portable(dst + i * 4, src + i * 4, 1);
    changed |= std::memcmp(before, dst + i * 4, 4) != 0;
  }
  return changed;
}
inline bool plain_erase(uint8_t* dst, const uint8_t* cover, int n) {
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    uint8_t before[4];
    std::memcpy(before, dst + i * 4, 4);
    erase_row_portable(dst + i * 4, cover + i, 1);
    changed |= std::memcmp(before, dst + i * 4, 4) != 0;
  }
  return changed;
}

// Padded rows laid one run at a time, for the forms without a whole-row step of their own: `Run`
// lays n pixels from n * `SrcBytes` source bytes and answers whether any byte changed.
template <bool (*Run)(uint8_t*, const uint8_t*, int), int SrcBytes>
inline bool rows_by_run(uint8_t* dst, ptrdiff_t stride, const uint8_t* src, int n, int rows) {
  bool changed = false;
  for (int r = 0; r < rows; ++r, dst += stride, src += static_cast<ptrdiff_t>(n) * SrcBytes) changed |= Run(dst, src, n);
  return changed;
}

// ---- the plain form ----

namespace plain {
inline bool over_run(uint8_t* dst, const uint8_t* src, int n) { return plain_over(dst, src, n); }
// Laying a stamp: opaque pixels are copied, which is what blending them gives.
inline bool paint_run(uint8_t* dst, const uint8_t* src, int n) {
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    if (src[i * 4 + 3] == 255) {
      changed |= std::memcmp(dst + i * 4, src + i * 4, 4) != 0;
      std::memcpy(dst + i * 4, src + i * 4, 4);
    } else {
      changed |= plain_over(dst + i * 4, src + i * 4, 1);
    }
  }
  return changed;
}
inline bool erase_run(uint8_t* dst, const uint8_t* cover, int n) { return plain_erase(dst, cover, n); }
// Padded rows laid whole: the empty pixels beside the steps leave the layer as it is.
inline bool paint_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  return rows_by_run<paint_run, 4>(dst, stride, p.px.data(), p.width, p.row1 - p.row0);
}
inline bool erase_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  return rows_by_run<erase_run, 1>(dst, stride, p.px.data(), p.width, p.row1 - p.row0);
}
inline void atop_run(uint8_t* out, const uint8_t* base, const uint8_t* src, int n) {
  if (out != base) std::memcpy(out, base, static_cast<size_t>(n) * 4);
  atop_row_portable(out, src, n);
}
// Pixels [0, n) of a row composed: the starting picture's pixels with each layer's row laid atop
// in turn, into out and, when given, copy (out is never the starting picture).
inline void compose_steps(const uint8_t* base, const uint8_t* const* src, int layers, uint8_t* out, uint8_t* copy, int n) {
  const uint8_t* from = base;
  for (int i = 0; i < layers; ++i, from = out) atop_run(out, from, src[i], n);
  if (from != out) std::memcpy(out, from, static_cast<size_t>(n) * 4);
  if (copy) std::memcpy(copy, out, static_cast<size_t>(n) * 4);
}
// No fused runs of its own: laying and composing a piece go one after the other.
inline bool paint_compose_run(uint8_t*, const uint8_t*, int, const uint8_t*, uint8_t*) { return false; }
inline bool erase_compose_run(uint8_t*, const uint8_t*, int, const uint8_t*, uint8_t*) { return false; }
// No whole-rows steps of its own: compose_rows and lay_compose go row by row.
inline bool one_layer_rows(const uint8_t*, const uint8_t*, uint8_t*, ptrdiff_t, int, int) { return false; }
inline bool lay_compose_rows(bool, uint8_t*, ptrdiff_t, const Padded&, const uint8_t*, uint8_t*) { return false; }
#include "nailart/canvas_kernels.inl"
}  // namespace plain

#if defined(__SSE2__)

// ---- SSE2: four pixels a step ----

namespace sse2 {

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

// Whether all four source pixels are opaque (blending gives them as they are), or all empty
// (blending leaves dst as it is): the two need no arithmetic. (Composing uses them; laying marks
// does the arithmetic always, which costs less than guessing wrong at every rim.)
inline bool opaque4(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi8(-1))) == 0xFFFF;
}
inline bool empty4(__m128i s) { return _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) == 0xFFFF; }

// Source pixels that are all opaque come out of over4 as themselves, and empty ones leave dst as it
// is: both skip the arithmetic (most of a painted nail is one or the other).
inline __m128i atop4(__m128i d, __m128i s) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Keep dst's alpha byte, and the whole pixel where that alpha is 0.
  const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), _mm_setzero_si128()), alpha);
  if (opaque4(s)) return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
  if (empty4(s)) return d;
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, over4(d, s)));
}

// Four cover bytes from p.
inline __m128i erase4(__m128i d, const uint8_t* p) {
  int32_t c4;
  std::memcpy(&c4, p, 4);
  __m128i c = _mm_cvtsi32_si128(c4);
  const __m128i zero = _mm_setzero_si128();
  c = _mm_unpacklo_epi8(c, c);
  c = _mm_unpacklo_epi16(c, c);  // each cover byte four times: one per byte of its pixel
  const __m128i inv = _mm_xor_si128(c, _mm_set1_epi8(static_cast<char>(0xFF)));
  const __m128i lo = mul_div255(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inv, zero));
  const __m128i hi = mul_div255(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inv, zero));
  return _mm_packus_epi16(lo, hi);
}

// The runs from pixel i on: four a step, the plain loops for the last one to three. The laying
// ones gather the bytes that changed in `diff` and answer whether any did.
inline bool over_from(uint8_t* __restrict dst, const uint8_t* __restrict src, int i, int n, __m128i diff) {
  for (; i + 4 <= n; i += 4) {
    const __m128i d = load4(dst + i * 4), r = over4(d, load4(src + i * 4));
    store4(dst + i * 4, r);
    diff = _mm_or_si128(diff, _mm_xor_si128(r, d));
  }
  const bool tail = i < n && plain_over(dst + i * 4, src + i * 4, n - i);
  return tail || _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}
inline void atop_from(uint8_t* out, const uint8_t* base, const uint8_t* __restrict src, int i, int n) {
  for (; i + 4 <= n; i += 4) store4(out + i * 4, atop4(load4(base + i * 4), load4(src + i * 4)));
  if (i >= n) return;
  if (out != base) std::memcpy(out + i * 4, base + i * 4, static_cast<size_t>(n - i) * 4);
  atop_row_portable(out + i * 4, src + i * 4, n - i);
}
inline bool erase_from(uint8_t* __restrict dst, const uint8_t* __restrict cover, int i, int n, __m128i diff) {
  for (; i + 4 <= n; i += 4) {
    const __m128i d = load4(dst + i * 4), r = erase4(d, cover + i);
    store4(dst + i * 4, r);
    diff = _mm_or_si128(diff, _mm_xor_si128(r, d));
  }
  const bool tail = i < n && plain_erase(dst + i * 4, cover + i, n - i);
  return tail || _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}

inline bool over_run(uint8_t* dst, const uint8_t* src, int n) { return over_from(dst, src, 0, n, _mm_setzero_si128()); }
// Laying a stamp blends every pixel: an opaque one comes out as itself, as copying it would.
inline bool paint_run(uint8_t* dst, const uint8_t* src, int n) { return over_run(dst, src, n); }
inline void atop_run(uint8_t* out, const uint8_t* base, const uint8_t* src, int n) { atop_from(out, base, src, 0, n); }
// Pixels [0, n) of a row composed: the starting picture's pixels with each layer's row laid atop
// in turn, into out and, when given, copy (out is never the starting picture).
inline void compose_steps(const uint8_t* base, const uint8_t* const* src, int layers, uint8_t* out, uint8_t* copy, int n) {
  const uint8_t* from = base;
  for (int i = 0; i < layers; ++i, from = out) atop_run(out, from, src[i], n);
  if (from != out) std::memcpy(out, from, static_cast<size_t>(n) * 4);
  if (copy) std::memcpy(copy, out, static_cast<size_t>(n) * 4);
}
inline bool erase_run(uint8_t* dst, const uint8_t* cover, int n) {
  return erase_from(dst, cover, 0, n, _mm_setzero_si128());
}
// Padded rows laid whole: the empty pixels beside the steps leave the layer as it is.
inline bool paint_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  return rows_by_run<paint_run, 4>(dst, stride, p.px.data(), p.width, p.row1 - p.row0);
}
inline bool erase_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  return rows_by_run<erase_run, 1>(dst, stride, p.px.data(), p.width, p.row1 - p.row0);
}
// No fused runs of its own: laying and composing a piece go one after the other.
inline bool paint_compose_run(uint8_t*, const uint8_t*, int, const uint8_t*, uint8_t*) { return false; }
inline bool erase_compose_run(uint8_t*, const uint8_t*, int, const uint8_t*, uint8_t*) { return false; }
// No whole-rows steps of its own: compose_rows and lay_compose go row by row.
inline bool one_layer_rows(const uint8_t*, const uint8_t*, uint8_t*, ptrdiff_t, int, int) { return false; }
inline bool lay_compose_rows(bool, uint8_t*, ptrdiff_t, const Padded&, const uint8_t*, uint8_t*) { return false; }
#include "nailart/canvas_kernels.inl"

}  // namespace sse2

// ---- AVX2: eight pixels a step, compiled for AVX2 and run only where the CPU has it ----

#if defined(__GNUC__) && defined(__x86_64__)
#define NAIL_CANVAS_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

// The steps every row loop is made of, and the per-piece loops of the large marks: always inlined
// (a call per eight pixels would cost more than the step).
#define NAIL_STEP inline __attribute__((always_inline))

NAIL_STEP __m256i mul_div255(__m256i d, __m256i f) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, f), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// d * f / 255 on every byte of eight pixels, f (at most 255) in both 16-bit halves of each
// pixel's lane: the even bytes (r, b) and the odd ones (g, a) each worked out in 16-bit lanes in
// place, masked and shifted rather than unpacked and packed, which keeps the shuffle units free.
NAIL_STEP __m256i scale8(__m256i d, __m256i f) {
  const __m256i even = _mm256_set1_epi16(0x00FF);
  const __m256i lo = mul_div255(_mm256_and_si256(d, even), f);
  const __m256i hi = mul_div255(_mm256_srli_epi16(d, 8), f);
  return _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8));
}

// dst * (255 - src.a) / 255 on all four bytes: each pixel's alpha byte put in both 16-bit halves
// of its lane by one shuffle.
NAIL_STEP __m256i under_src(__m256i d, __m256i s) {
  const __m256i alpha = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                         3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  return scale8(d, _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, alpha)));
}

NAIL_STEP __m256i load8(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
NAIL_STEP void store8(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

NAIL_STEP __m256i over8(__m256i d, __m256i s) { return _mm256_add_epi8(s, under_src(d, s)); }

// The bytes of d that composing keeps: its alpha byte, and the whole pixel where that alpha is 0.
NAIL_STEP __m256i kept8(__m256i d) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  return _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(d, alpha), _mm256_setzero_si256()), alpha);
}
// d atop an opaque s: s's colour where d shows.
NAIL_STEP __m256i atop8_opaque(__m256i d, __m256i s) { return _mm256_blendv_epi8(s, d, kept8(d)); }

NAIL_STEP __m256i atop8(__m256i d, __m256i s) {
  if (_mm256_testc_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) return atop8_opaque(d, s);
  if (_mm256_testz_si256(s, s)) return d;
  return _mm256_blendv_epi8(over8(d, s), d, kept8(d));
}

// Eight cover bytes from p.
NAIL_STEP __m256i erase8(__m256i d, const uint8_t* p) {
  const __m128i c8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  const __m128i c16 = _mm_unpacklo_epi8(c8, c8);
  const __m256i c = _mm256_set_m128i(_mm_unpackhi_epi16(c16, c16), _mm_unpacklo_epi16(c16, c16));
  const __m256i inv = _mm256_xor_si256(c, _mm256_set1_epi8(static_cast<char>(0xFF)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = mul_div255(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(inv, zero));
  const __m256i hi = mul_div255(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(inv, zero));
  return _mm256_packus_epi16(lo, hi);
}

// Both halves of the gathered differences, for the SSE2 steps that finish a run.
inline __m128i folded(__m256i diff) { return _mm_or_si128(_mm256_castsi256_si128(diff), _mm256_extracti128_si256(diff, 1)); }

inline bool over_run(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  __m256i diff = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = load8(dst + i * 4), r = over8(d, load8(src + i * 4));
    store8(dst + i * 4, r);
    diff = _mm256_or_si256(diff, _mm256_xor_si256(r, d));
  }
  return sse2::over_from(dst, src, i, n, folded(diff));
}
// Laying a stamp: eight opaque pixels are copied (what blending them gives), the others blended.
// A run ends with a step over its last eight pixels, worked out before anything is written: where
// it overlaps the step before, both give the same bytes, so no masked or narrower step is needed
// (masked stores are slow on some CPUs). Four to seven pixels go the same way four at a time.
NAIL_STEP __m256i paint8(__m256i d, __m256i s) {
  return _mm256_testc_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u))) ? s : over8(d, s);
}
inline bool paint_run(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
  if (n >= 8) {
    const int e = (n - 8) * 4;
    const __m256i de = load8(dst + e), re = paint8(de, load8(src + e));
    __m256i diff = _mm256_xor_si256(re, de);
    for (int i = 0; i < n - 8; i += 8) {
      const __m256i d = load8(dst + i * 4), r = paint8(d, load8(src + i * 4));
      store8(dst + i * 4, r);
      diff = _mm256_or_si256(diff, _mm256_xor_si256(r, d));
    }
    store8(dst + e, re);
    return !_mm256_testz_si256(diff, diff);
  }
  if (n >= 4) {
    const int e = (n - 4) * 4;
    const __m128i de = sse2::load4(dst + e), re = sse2::over4(de, sse2::load4(src + e));
    const __m128i d = sse2::load4(dst), r = sse2::over4(d, sse2::load4(src));
    sse2::store4(dst, r);
    sse2::store4(dst + e, re);
    const __m128i diff = _mm_or_si128(_mm_xor_si128(re, de), _mm_xor_si128(r, d));
    return !_mm_testz_si128(diff, diff);
  }
  if (n <= 0) return false;
  // One to three pixels in one masked step: the lanes past the run read as empty pixels over
  // empty ones, which blend to nothing changed, and are not written.
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), lanes);
  const __m256i r = over8(d, _mm256_maskload_epi32(reinterpret_cast<const int*>(src), lanes));
  _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), lanes, r);
  const __m256i diff = _mm256_xor_si256(r, d);
  return !_mm256_testz_si256(diff, diff);
}
// Composing and erasing end their runs with an overlapping last step as laying does (out may be
// base: the last step is read before any step is written, and the steps before it each read
// their own pixels before writing them).
inline void atop_run(uint8_t* out, const uint8_t* base, const uint8_t* __restrict src, int n) {
  if (n < 8) return sse2::atop_from(out, base, src, 0, n);
  const int e = (n - 8) * 4;
  const __m256i re = atop8(load8(base + e), load8(src + e));
  for (int i = 0; i < n - 8; i += 8) store8(out + i * 4, atop8(load8(base + i * 4), load8(src + i * 4)));
  store8(out + e, re);
}
inline bool erase_run(uint8_t* __restrict dst, const uint8_t* __restrict cover, int n) {
  if (n < 8) return sse2::erase_from(dst, cover, 0, n, _mm_setzero_si128());
  const __m256i de = load8(dst + (n - 8) * 4), re = erase8(de, cover + n - 8);
  __m256i diff = _mm256_xor_si256(re, de);
  for (int i = 0; i < n - 8; i += 8) {
    const __m256i d = load8(dst + i * 4), r = erase8(d, cover + i);
    store8(dst + i * 4, r);
    diff = _mm256_or_si256(diff, _mm256_xor_si256(r, d));
  }
  store8(dst + (n - 8) * 4, re);
  return !_mm256_testz_si256(diff, diff);
}
// atop8 without its shortcuts: an opaque source blends to itself and an empty one to dst, so
// over8 gives the same bytes, and short runs of mixed pixels mispredict the tests.
NAIL_STEP __m256i atop8_flat(__m256i d, __m256i s) { return _mm256_blendv_epi8(over8(d, s), d, kept8(d)); }
// Eight pixels a step, the whole chain of layers in registers; the last step ends at n and may
// overlap the one before, which is harmless as each step reads only the starting picture and the
// layers.
NAIL_STEP void compose_steps(const uint8_t* base, const uint8_t* const* src, int layers, uint8_t* out, uint8_t* copy, int n) {
  if (n < 8) return sse2::compose_steps(base, src, layers, out, copy, n);
  const int e = (n - 8) * 4;
  if (layers == 1 && !copy) {  // the canvas's usual case: paint alone
    const uint8_t* s = src[0];
    for (int i = 0; i < e; i += 32) store8(out + i, atop8_flat(load8(base + i), load8(s + i)));
    store8(out + e, atop8_flat(load8(base + e), load8(s + e)));
    return;
  }
  for (int i = 0;; i += 32) {
    if (i > e) i = e;
    __m256i v = load8(base + i);
    for (int l = 0; l < layers; ++l) v = atop8_flat(v, load8(src[l] + i));
    store8(out + i, v);
    if (copy) store8(copy + i, v);
    if (i == e) break;
  }
}
// A piece of a mark's row laid and composed at once, the layer being the only one that shows: each
// step goes on from its register into the picture; an opaque step is copied and takes the
// picture's alpha bytes by one blend, and so does a step that comes out opaque (paint laid on
// paint). Eight pixels or more, ending with an overlapping step as paint_run does; shorter pieces
// are left to the caller.
NAIL_STEP bool paint_compose_run(uint8_t* __restrict dst, const uint8_t* __restrict src, int n, const uint8_t* base, uint8_t* out) {
  if (n < 8) return false;
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  auto composed = [&](int i, __m256i v, bool opaque) {
    const __m256i b = load8(base + i);
    return opaque || _mm256_testc_si256(v, alpha) ? atop8_opaque(b, v) : atop8_flat(b, v);
  };
  const int e = (n - 8) * 4;
  const __m256i se = load8(src + e);
  const bool oe = _mm256_testc_si256(se, alpha);
  const __m256i ve = oe ? se : over8(load8(dst + e), se);
  for (int i = 0; i < e; i += 32) {
    const __m256i sv = load8(src + i);
    const bool o = _mm256_testc_si256(sv, alpha);
    const __m256i v = o ? sv : over8(load8(dst + i), sv);
    store8(dst + i, v);
    store8(out + i, composed(i, v, o));
  }
  store8(dst + e, ve);
  store8(out + e, composed(e, ve, oe));
  return true;
}
NAIL_STEP bool erase_compose_run(uint8_t* __restrict dst, const uint8_t* __restrict cover, int n, const uint8_t* base, uint8_t* out) {
  if (n < 8) return false;
  // Where the paint is gone the picture is the starting picture's pixels.
  auto composed = [&](int i, __m256i v) {
    const __m256i b = load8(base + i * 4);
    return _mm256_testz_si256(v, v) ? b : atop8_flat(b, v);
  };
  const int e = n - 8;
  const __m256i ve = erase8(load8(dst + e * 4), cover + e);
  for (int i = 0; i < e; i += 8) {
    const __m256i v = erase8(load8(dst + i * 4), cover + i);
    store8(dst + i * 4, v);
    store8(out + i * 4, composed(i, v));
  }
  store8(dst + e * 4, ve);
  store8(out + e * 4, composed(e, ve));
  return true;
}
// Padded rows laid by their steps (Padded::steps): row r's eight-pixel steps run from steps[2r] to
// steps[2r + 1], the last worked out before anything of the row is written, so where it overlaps
// the step before both give the same bytes; the pixels of the row outside them are empty. Stamp:
// blended, else erased. Compose: each step's result goes on from its register into the picture,
// the layer being the only one that shows. The differences are gathered over the whole mark.
template <bool Stamp, bool Compose>
inline bool lay_steps(uint8_t* __restrict dst, ptrdiff_t stride, const uint8_t* __restrict src, int n, int rows,
                      const uint8_t* steps, const uint8_t* base, uint8_t* out) {
  __m256i diff = _mm256_setzero_si256();
  const ptrdiff_t src_stride = static_cast<ptrdiff_t>(n) * (Stamp ? 4 : 1);
  auto lay = [&](int i, __m256i d) { return Stamp ? over8(d, load8(src + i * 4)) : erase8(d, src + i); };
  // A pixel the layer covers fully shows as it is: only its alpha comes from the picture.
  auto composed = [&](int i, __m256i v) {
    const __m256i b = load8(base + i);
    return _mm256_testc_si256(v, _mm256_set1_epi32(static_cast<int>(0xFF000000u))) ? atop8_opaque(b, v) : atop8_flat(b, v);
  };
  for (int r = 0; r < rows; ++r, dst += stride, src += src_stride, steps += 2) {
    const int first = steps[0], last = steps[1];
    const __m256i de = load8(dst + last * 4), ve = lay(last, de);
    for (int i = first; i < last; i += 8) {
      const __m256i d = load8(dst + i * 4), v = lay(i, d);
      store8(dst + i * 4, v);
      if (Compose) store8(out + i * 4, composed(i * 4, v));
      diff = _mm256_or_si256(diff, _mm256_xor_si256(v, d));
    }
    store8(dst + last * 4, ve);
    if (Compose) {
      store8(out + last * 4, composed(last * 4, ve));
      base += stride, out += stride;
    }
    diff = _mm256_or_si256(diff, _mm256_xor_si256(ve, de));
  }
  return !_mm256_testz_si256(diff, diff);
}
// Eight pixels from two runs of four, a's in the low half, and back.
NAIL_STEP __m256i load2(const uint8_t* a, const uint8_t* b) { return _mm256_set_m128i(sse2::load4(b), sse2::load4(a)); }
NAIL_STEP void store2(uint8_t* a, uint8_t* b, __m256i v) {
  sse2::store4(a, _mm256_castsi256_si128(v));
  sse2::store4(b, _mm256_extracti128_si256(v, 1));
}
// A picture's steps of paired runs (Padded::pairs) laid, as lay_steps lays its rows: a joined
// step is read and written whole, the others from and to their two places. No two steps share a
// pixel, and a run paired with itself comes out the same twice, so the steps go in any order.
template <bool Stamp, bool Compose>
inline bool lay_pairs(uint8_t* __restrict dst, ptrdiff_t stride, const Padded& p, const uint8_t* base, uint8_t* out) {
  __m256i diff = _mm256_setzero_si256();
  const uint8_t* src = p.paired.data();
  constexpr int src_step = Stamp ? 32 : 8;
  // In locals: the layer's bytes are written through byte pointers, which may alias `p`.
  const Padded::Pair* q = p.pairs.data();
  const int n = static_cast<int>(p.pairs.size()), joined = p.joined;
  auto lay = [&](__m256i d) { return Stamp ? over8(d, load8(src)) : erase8(d, src); };
  // A pixel the layer covers fully shows as it is: only its alpha comes from the picture.
  auto composed = [&](__m256i b, __m256i v) {
    return _mm256_testc_si256(v, _mm256_set1_epi32(static_cast<int>(0xFF000000u))) ? atop8_opaque(b, v) : atop8_flat(b, v);
  };
  auto at = [&](int row, int col) { return row * stride + col * 4; };
  for (int k = 0; k < joined; ++k, src += src_step) {
    const ptrdiff_t o = at(q[k].row0, q[k].col0);
    const __m256i d = load8(dst + o), v = lay(d);
    store8(dst + o, v);
    if (Compose) store8(out + o, composed(load8(base + o), v));
    diff = _mm256_or_si256(diff, _mm256_xor_si256(v, d));
  }
  for (int k = joined; k < n; ++k, src += src_step) {
    const ptrdiff_t o0 = at(q[k].row0, q[k].col0), o1 = at(q[k].row1, q[k].col1);
    const __m256i d = load2(dst + o0, dst + o1), v = lay(d);
    store2(dst + o0, dst + o1, v);
    if (Compose) store2(out + o0, out + o1, composed(load2(base + o0, base + o1), v));
    diff = _mm256_or_si256(diff, _mm256_xor_si256(v, d));
  }
  return !_mm256_testz_si256(diff, diff);
}
inline bool paint_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  if (!p.pairs.empty()) return lay_pairs<true, false>(dst, stride, p, nullptr, nullptr);
  return lay_steps<true, false>(dst, stride, p.px.data(), p.width, p.row1 - p.row0, p.steps.data(), nullptr, nullptr);
}
inline bool erase_rows(uint8_t* dst, ptrdiff_t stride, const Padded& p) {
  if (!p.pairs.empty()) return lay_pairs<false, false>(dst, stride, p, nullptr, nullptr);
  return lay_steps<false, false>(dst, stride, p.px.data(), p.width, p.row1 - p.row0, p.steps.data(), nullptr, nullptr);
}
inline bool lay_compose_rows(bool stamp, uint8_t* dst, ptrdiff_t stride, const Padded& p, const uint8_t* base, uint8_t* out) {
  const int rows = p.row1 - p.row0;
  if (stamp && !p.pairs.empty()) lay_pairs<true, true>(dst, stride, p, base, out);
  else if (!p.pairs.empty()) lay_pairs<false, true>(dst, stride, p, base, out);
  else if (stamp) lay_steps<true, true>(dst, stride, p.px.data(), p.width, rows, p.steps.data(), base, out);
  else lay_steps<false, true>(dst, stride, p.px.data(), p.width, rows, p.steps.data(), base, out);
  return true;
}
// Rows of paint alone composed, n pixels each (a multiple of 8): the steps of every row in one
// loop, with no tail.
inline bool one_layer_rows(const uint8_t* base, const uint8_t* src, uint8_t* out, ptrdiff_t stride, int n, int rows) {
  if (n % 8 != 0) return false;
  for (int r = 0; r < rows; ++r, base += stride, src += stride, out += stride)
    for (int i = 0; i < n * 4; i += 32) store8(out + i, atop8_flat(load8(base + i), load8(src + i)));
  return true;
}
#include "nailart/canvas_kernels.inl"

#undef NAIL_STEP
}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // AVX2
#endif  // SSE2

#define NAIL_KERNELS_OF(form) \
  Kernels { {form::over_form, form::atop_form, form::erase_form}, form::lay_marks_form, form::compose_row_form }

// The widest form this CPU runs, asked once.
Isa detect() {
#if defined(NAIL_CANVAS_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
#endif
#if defined(__SSE2__)
  return Isa::Sse2;
#else
  return Isa::Plain;
#endif
}

}  // namespace

bool cpu_runs(Isa isa) { return static_cast<int>(isa) <= static_cast<int>(best_isa()); }

Isa best_isa() {
  static const Isa best = detect();
  return best;
}

const char* isa_name(Isa isa) { return isa == Isa::Avx2 ? "AVX2" : isa == Isa::Sse2 ? "SSE2" : "plain"; }

const Kernels& kernels(Isa isa) {
  static const Kernels forms[] = {
      NAIL_KERNELS_OF(plain),
#if defined(__SSE2__)
      NAIL_KERNELS_OF(sse2),
#else
      NAIL_KERNELS_OF(plain),
#endif
#if defined(NAIL_CANVAS_AVX2)
      NAIL_KERNELS_OF(avx2),
#else
      NAIL_KERNELS_OF(plain),
#endif
  };
  return forms[static_cast<int>(isa)];
}

namespace {
// The canvas's own form, chosen once.
const Kernels& fast() {
  static const Kernels& k = kernels(best_isa());
  return k;
}
}  // namespace

void over_row(uint8_t* dst, const uint8_t* src, int n) { fast().rows.over(dst, src, n); }
void atop_row(uint8_t* dst, const uint8_t* src, int n) { fast().rows.atop(dst, src, n); }
void erase_row(uint8_t* dst, const uint8_t* cover, int n) { fast().rows.erase(dst, cover, n); }

// ---- stamps, erasing and composing ---------------------------------------------------------------

eng::RectI lay_marks(Layer& dst, const Mark* marks, int count, const ComposeInto* then) {
  // A copy of another size is left out. (Only then is `then` copied: the caller has just written
  // it field by field, and reading it back whole would wait for those stores.)
  if (then && then->copy && (then->copy->width != then->out->width || then->copy->height != then->out->height)) {
    ComposeInto checked = *then;
    checked.copy = nullptr;
    return fast().lay_marks(dst, marks, count, &checked);
  }
  return fast().lay_marks(dst, marks, count, then);
}

eng::RectI blend_stamp(Layer& dst, const Stamp& s, int x, int y) {
  const Mark m{&s, nullptr, x, y};
  return lay_marks(dst, &m, 1);
}

eng::RectI erase_mask(Layer& dst, const DabMask& mask, int x, int y) {
  const Mark m{nullptr, &mask, x, y};
  return lay_marks(dst, &m, 1);
}

std::vector<int> base_row_reach(const eng::Image& base) {
  std::vector<int> out(static_cast<size_t>(std::max(base.height, 0)) * 2, 0);
  for (int y = 0; y < base.height; ++y) {
    int a = 0, b = base.width;
    while (a < b && base.at(a, y)[3] == 0) ++a;
    while (b > a && base.at(b - 1, y)[3] == 0) --b;
    out[static_cast<size_t>(y) * 2] = a;
    out[static_cast<size_t>(y) * 2 + 1] = b;
  }
  return out;
}

void compose(const eng::Image& base, const Layer* const* layers, int layer_count, eng::RectI r, eng::Image& out,
             eng::Image* copy) {
  r = r.clipped(std::min(base.width, out.width), std::min(base.height, out.height));
  if (copy && (copy->width != out.width || copy->height != out.height)) copy = nullptr;
  for (int y = r.y; y < r.y + r.h; ++y) fast().compose_row(base, layers, layer_count, y, r.x, r.x + r.w, out, copy);
}

}  // namespace nailcanvas
