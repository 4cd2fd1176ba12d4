// Laying marks and composing, written once for every form of the row loops: canvas_brush.cpp
// includes this file inside a namespace per form (plain, SSE2, AVX2; the AVX2 copy compiled for
// AVX2), after defining that form's row loops:
//   over_run(dst, src, n) and erase_run(dst, cover, n), which answer whether any byte changed, and
//   atop_run(out, base, src, n), which writes base atop src into out (out may be base), and
//   paint_rows(dst, stride, padded) / erase_rows(dst, stride, padded), which lay a Padded picture's
//   rows (row0 at dst) and answer whether any byte changed, lay_compose_rows(...), which does the
//   same and composes at once when the form has a step for it,
//   and compose_steps(base, layer_rows, layers, out, copy, n), which composes n pixels of a row.
// Every form gives the plain loops' bytes, so these give the same bytes in every form.

// ---- the form's row loops as the dispatch table takes them ----------------------------------------

void over_form(uint8_t* dst, const uint8_t* src, int n) { (void)over_run(dst, src, n); }
void atop_form(uint8_t* dst, const uint8_t* src, int n) { atop_run(dst, dst, src, n); }
void erase_form(uint8_t* dst, const uint8_t* cover, int n) { (void)erase_run(dst, cover, n); }

// ---- composing ---------------------------------------------------------------------------------

// Columns [x0, x1) of row y (already clipped to both pictures): the starting picture with each
// used layer laid atop in turn, into `out` and, when given, the same bytes into `copy`.
void compose_row_form(const eng::Image& base, const Layer* const* layers, int layer_count, int y, int x0, int x1,
                      eng::Image& out, eng::Image* copy) {
  const int n = x1 - x0;
  uint8_t* o = out.at(x0, y);
  const uint8_t* from = base.at(x0, y);  // the first used layer reads the starting picture
  for (int i = 0; i < layer_count; ++i)
    if (layers[i] && layers[i]->used) {
      atop_run(o, from, layers[i]->row(y) + static_cast<size_t>(x0) * 4, n);
      from = o;
    }
  if (from != o) std::memcpy(o, from, static_cast<size_t>(n) * 4);
  if (copy) std::memcpy(copy->at(x0, y), o, static_cast<size_t>(n) * 4);
}

// The used layers of a ComposeInto, gathered once for composing many runs: up to a few go through
// compose_steps with their rows in registers, more through compose_row_form.
struct Shown {
  static constexpr int kMost = 8;
  const Layer* layer[kMost];
  int count = 0;  // -1: too many
  Shown() = default;
  explicit Shown(const ComposeInto& then) {
    for (int i = 0; i < then.layer_count; ++i)
      if (then.layers[i] && then.layers[i]->used) {
        if (count == kMost) {
          count = -1;
          return;
        }
        layer[count++] = then.layers[i];
      }
  }
  // Whether the pictures and the layers all have rows `stride` bytes long, for compose_rows.
  bool same_rows(const ComposeInto& then, int width) const {
    if (count < 0 || then.base->width != width || then.out->width != width || (then.copy && then.copy->width != width)) return false;
    for (int l = 0; l < count; ++l)
      if (layer[l]->width != width) return false;
    return true;
  }
  // Columns [x0, x1) of rows [y, y + rows), where same_rows holds, clipped by the caller.
  void compose_rows(const ComposeInto& then, int y, int x0, int x1, int rows) const {
    const ptrdiff_t stride = static_cast<ptrdiff_t>(then.base->width) * 4;
    const uint8_t* base = then.base->at(x0, y);
    uint8_t* out = then.out->at(x0, y);
    const int n = x1 - x0;
    const uint8_t* src[kMost];
    for (int l = 0; l < count; ++l) src[l] = layer[l]->row(y) + static_cast<ptrdiff_t>(x0) * 4;
    if (count == 1 && !then.copy && one_layer_rows(base, src[0], out, stride, n, rows)) return;
    uint8_t* copy = then.copy ? then.copy->at(x0, y) : nullptr;
    for (int r = 0; r < rows; ++r, base += stride, out += stride) {
      compose_steps(base, src, count, out, copy, n);
      for (int l = 0; l < count; ++l) src[l] += stride;
      if (copy) copy += stride;
    }
  }
  // Columns [x0, x1) of row y, clipped to both pictures by the caller.
  void compose(const ComposeInto& then, int y, int x0, int x1) const {
    if (count < 0) return compose_row_form(*then.base, then.layers, then.layer_count, y, x0, x1, *then.out, then.copy);
    const uint8_t* src[kMost];
    for (int l = 0; l < count; ++l) src[l] = layer[l]->row(y) + static_cast<ptrdiff_t>(x0) * 4;
    compose_steps(then.base->at(x0, y), src, count, then.out->at(x0, y), then.copy ? then.copy->at(x0, y) : nullptr, x1 - x0);
  }
};

// ---- laying marks ------------------------------------------------------------------------------

// Columns [a, b) of a mark's row that still need drawing when [s0, s1) will be replaced by a
// later mark: up to two pieces, each grown back to whole steps from its own end into [s0, s1)
// (those pixels are drawn and then replaced, as they would have been) so the row loops keep
// their four-pixel rhythm.
struct Pieces {
  int a0, a1, b0, b1;
};
inline Pieces outside(int a, int b, int s0, int s1) {
  if (s1 <= s0 || s1 <= a || s0 >= b) return {a, b, b, b};
  int left = s0 > a ? a + (s0 - a + 3) / 4 * 4 : a;
  int right = s1 < b ? b - (b - s1 + 3) / 4 * 4 : b;
  left = std::min(left, b);
  right = std::max(right, a);
  if (left >= right) return {a, b, b, b};
  return {a, left, right, b};
}

// outside() for row loops that take any run of eight pixels or more in whole steps: each piece
// ends where the replaced run starts, grown to eight pixels where it is shorter.
inline Pieces outside_wide(int a, int b, int s0, int s1) {
  if (s1 <= s0 || s1 <= a || s0 >= b) return {a, b, b, b};
  const int left = s0 > a ? std::min(std::max(s0, a + 8), b) : a;
  const int right = s1 < b ? std::max(std::min(s1, b - 8), a) : b;
  if (left >= right) return {a, b, b, b};
  return {a, left, right, b};
}

// ---- laying small marks ----------------------------------------------------------------------

// The rectangle a small mark covers (its padded picture's bounds where it lies).
inline eng::RectI padded_rect(const Mark& m) {
  const Padded& p = m.stamp ? m.stamp->padded : m.erased->padded;
  return {m.x + p.bounds.x, m.y + p.row0, p.bounds.w, p.row1 - p.row0};
}

// Whether `layer` is the only layer of `then` that may show (the others unused), with no copy to
// write, and every picture's rows as long as the layer's: what lay_compose wants.
inline bool sole_layer(const ComposeInto& then, const Layer& layer) {
  if (then.copy || then.base->width != layer.width || then.out->width != layer.width || then.base->height < layer.height ||
      then.out->height < layer.height)
    return false;
  bool found = false;
  for (int i = 0; i < then.layer_count; ++i) {
    if (then.layers[i] == &layer) found = true;
    else if (then.layers[i] && then.layers[i]->used) return false;
  }
  return found;
}

// Lays a Padded picture's rows at dst (its row0 there) and composes them at once from `base` into
// `out`, dst's layer being the only one that shows; every picture's rows are `stride` bytes long.
// (A layer never written is transparent, and composing with it gives the starting picture: the
// same bytes as leaving it out.)
inline void lay_compose(bool stamp, uint8_t* dst, ptrdiff_t stride, const Padded& p, const uint8_t* base, uint8_t* out) {
  if (lay_compose_rows(stamp, dst, stride, p, base, out)) return;
  const int n = p.width;
  const uint8_t* src = p.px.data();
  for (int r = p.row0; r < p.row1; ++r, dst += stride, base += stride, out += stride, src += stamp ? n * 4 : n) {
    if (stamp) (void)paint_run(dst, src, n);
    else (void)erase_run(dst, src, n);
    const uint8_t* layer = dst;
    compose_steps(base, &layer, 1, out, nullptr, n);
  }
}

// Marks whose pictures are all kept padded (Padded) are laid without spans or hidden runs: a mark
// wholly inside the layer blends its padded rows whole, one pointer step a row (the empty pixels
// leave the layer as it is), and only a mark across an edge is clipped row by row. Working out
// what later marks replace costs more per row than it saves on pictures this small. What changed
// is kept as rectangles, one per mark, a mark's joining the one before when they meet (the dabs
// of a stroke), and each is composed once all marks are laid.
eng::RectI lay_small_marks(Layer& dst, const Mark* marks, int count, const ComposeInto* then) {
  const int w = dst.width, h = dst.height;
  // A rectangle that changed; while it holds one mark alone, that mark's spans (its row y0 is
  // span row `row`), which are composed instead of the whole rectangle.
  struct Changed {
    eng::RectI r;
    const RowSpan* spans;
    int x, row;
    int padded;  // the mark's padded width while it is alone, else 0
  };
  thread_local std::vector<Changed> changed;
  changed.clear();
  // Adds columns [x0, x1) of rows [y0, y1) to what changed.
  auto add = [](int x0, int y0, int x1, int y1, const RowSpan* spans, int x, int row, int padded) {
    if (!changed.empty()) {
      Changed& c = changed.back();
      const eng::RectI& r = c.r;
      if (x0 <= r.x + r.w && x1 >= r.x && y0 <= r.y + r.h && y1 >= r.y) {
        const int ux0 = std::min(x0, r.x), uy0 = std::min(y0, r.y);
        c.r = {ux0, uy0, std::max(x1, r.x + r.w) - ux0, std::max(y1, r.y + r.h) - uy0};
        c.spans = nullptr;
        c.padded = 0;
        return;
      }
    }
    changed.push_back({{x0, y0, x1 - x0, y1 - y0}, spans, x, row, padded});
  };
  const ptrdiff_t stride = static_cast<ptrdiff_t>(w) * 4;
  int rx0 = w, rx1 = 0, ry0 = h, ry1 = 0;  // the rectangle reported
  bool stamped = false;
  // While this layer is the only one that shows and the pictures share its rows, a mark that does
  // not meet the one before it (a spray dot) is composed as it is laid, row by row (composing a
  // pixel again later gives it the same bytes); the first of a batch only when it does not meet the
  // next either. Marks that meet the one before wait and are composed together (the dabs of a
  // stroke), so their pixels are composed once.
  const bool alone = then && sole_layer(*then, dst);
  eng::RectI before;  // the mark before, laid
  for (int k = 0; k < count; ++k) {
    const Mark& m = marks[k];
    const Padded& p = m.stamp ? m.stamp->padded : m.erased->padded;
    const int x = m.x, top = m.y + p.row0, bottom = m.y + p.row1;
    if (bottom <= top) continue;
    if (x >= 0 && x + p.width <= w && top >= 0 && bottom <= h) {
      uint8_t* d = dst.row(top) + static_cast<ptrdiff_t>(x) * 4;
      const int x0 = x + p.bounds.x, x1 = x0 + p.bounds.w;
      auto meets = [&](const eng::RectI& o) {
        return !o.empty() && x0 <= o.x + o.w && x1 >= o.x && top <= o.y + o.h && bottom >= o.y;
      };
      const bool lone = alone && !meets(before) && (!before.empty() || k + 1 == count || !meets(padded_rect(marks[k + 1])));
      before = {x0, top, x1 - x0, bottom - top};
      if (lone) {
        lay_compose(m.stamp != nullptr, d, stride, p, then->base->at(x, top), then->out->at(x, top));
        stamped |= m.stamp != nullptr;
        rx0 = std::min(rx0, x), rx1 = std::max(rx1, x + p.width);  // the padded rows were composed
        ry0 = std::min(ry0, top), ry1 = std::max(ry1, bottom);
        continue;
      }
      const bool any = m.stamp ? paint_rows(d, stride, p) : erase_rows(d, stride, p);
      stamped |= m.stamp != nullptr;
      rx0 = std::min(rx0, x0), rx1 = std::max(rx1, x1);
      ry0 = std::min(ry0, top), ry1 = std::max(ry1, bottom);
      if (any) add(x0, top, x1, bottom, m.stamp ? m.stamp->rows.data() : m.erased->rows.data(), x, p.row0, p.width);
      continue;
    }
    // Across an edge: each row's span clipped to the layer, from the padded rows.
    before = {};
    const RowSpan* spans = m.stamp ? m.stamp->rows.data() : m.erased->rows.data();
    const int bpp = m.stamp ? 4 : 1;
    int cx0 = w, cx1 = 0, cy0 = h, cy1 = 0;  // what this mark changed
    for (int yy = std::max(top, 0); yy < std::min(bottom, h); ++yy) {
      const RowSpan& s = spans[yy - m.y];
      const int x0 = std::max(x + s.first, 0), x1 = std::min(x + s.last, w);
      if (x1 <= x0) continue;
      const uint8_t* src = p.px.data() + (static_cast<ptrdiff_t>(yy - top) * p.width + (x0 - x)) * bpp;
      uint8_t* d = dst.row(yy) + static_cast<ptrdiff_t>(x0) * 4;
      const bool any = m.stamp ? paint_run(d, src, x1 - x0) : erase_run(d, src, x1 - x0);
      stamped |= m.stamp != nullptr;
      rx0 = std::min(rx0, x0), rx1 = std::max(rx1, x1);
      ry0 = std::min(ry0, yy), ry1 = std::max(ry1, yy + 1);
      if (!any) continue;
      cx0 = std::min(cx0, x0), cx1 = std::max(cx1, x1);
      cy0 = std::min(cy0, yy), cy1 = yy + 1;
    }
    if (cx1 > cx0) add(cx0, cy0, cx1, cy1, nullptr, 0, 0, 0);
  }
  if (stamped) dst.used = true;  // before the rows are composed

  if (then && !changed.empty()) {
    const Shown shown(*then);
    const int xend = std::min(then->base->width, then->out->width), yend = std::min(then->base->height, then->out->height);
    const bool rows_at_once = shown.same_rows(*then, w);
    for (const Changed& c : changed) {
      // A lone mark inside both pictures: its padded rows composed whole, in one go.
      if (rows_at_once && c.padded && c.x + c.padded <= xend && c.r.y + c.r.h <= yend) {
        shown.compose_rows(*then, c.r.y, c.x, c.x + c.padded, c.r.h);
        rx0 = std::min(rx0, c.x), rx1 = std::max(rx1, c.x + c.padded);
        continue;
      }
      for (int yy = c.r.y; yy < std::min(c.r.y + c.r.h, yend); ++yy) {
        // Held to where the starting picture shows.
        int cx0 = c.r.x, cx1 = std::min(c.r.x + c.r.w, xend);
        if (c.spans) {
          const RowSpan& s = c.spans[yy - c.r.y + c.row];
          cx0 = c.x + s.first, cx1 = std::min(c.x + s.last, xend);
        }
        if (then->base_reach) cx0 = std::max(cx0, then->base_reach[yy * 2]), cx1 = std::min(cx1, then->base_reach[yy * 2 + 1]);
        if (cx1 > cx0) shown.compose(*then, yy, cx0, cx1);
      }
    }
  }
  if (rx1 <= rx0) return {};
  return {rx0, ry0, rx1 - rx0, ry1 - ry0};
}

// What the loops over large marks read of each mark, held in locals: the layer's bytes are written
// through byte pointers, which would make the compiler fetch the marks' fields again after every
// write.
struct Local {
  const RowSpan* rows;
  const uint8_t* px;  // premultiplied pixels, or coverage bytes
  int x, y, w, h;
  int r0, r1;  // its rows on the layer
  bool stamp;
  bool across;  // reaches past the layer's left or right edge
  bool keeps;   // a stamp that leaves its full coverage as it is when laid on it (Stamp::keeps_core)
};
// Columns [s0, s1) of a row.
struct Hidden {
  int s0, s1;
};
// The columns of layer row yy that mark `next` covers fully (none when next is null or misses the
// row): whatever the mark before it lays there, `next` replaces. Only the next mark is asked: the
// dabs of a stroke lie a quarter width apart, and the next one's full coverage reaches past the
// end of the one before it wherever the one after that would, so asking further finds hardly
// anything more and costs a walk over every mark's rows.
inline Hidden replaced_by(const Local* next, int yy, int w) {
  if (!next || yy < next->r0 || yy >= next->r1) return {0, 0};
  const RowSpan& t = next->rows[yy - next->y];
  return {std::max(next->x + t.full_first, 0), std::min(next->x + t.full_last, w)};
}

// A piece of fewer than eight pixels, for lay_compose_mark: laid, then composed.
[[gnu::noinline]] void lay_compose_short(bool stamp, uint8_t* d, const uint8_t* from, int n, const uint8_t* b, uint8_t* o) {
  if (stamp) (void)paint_run(d, from, n);
  else (void)erase_run(d, from, n);
  const uint8_t* laid = d;
  compose_steps(b, &laid, 1, o, nullptr, n);
}

// The bounds (x0, x1, y0, y1) of rows [0, n) of spans, clipped to columns [c0, c1); x1 <= x0 when
// all are empty.
inline void span_bounds(const RowSpan* spans, int n, int c0, int c1, int* out) {
  int x0 = INT32_MAX, x1 = INT32_MIN, y0 = 0, y1 = 0;
  for (int i = 0; i < n; ++i) {
    const int a = std::max(spans[i].first, c0), e = std::min(spans[i].last, c1);
    if (e <= a) continue;
    x0 = std::min(x0, a), x1 = std::max(x1, e);
    if (y1 == 0) y0 = i;
    y1 = i + 1;
  }
  out[0] = x0, out[1] = x1, out[2] = y0, out[3] = y1;
}

// The mark before `m` when what it leaves on its full coverage is what `m` leaves there too
// (erasing over erased pixels, or the same dab of opaque paint again), else null.
inline const Local* kept_under(const Local* ms, int k) {
  if (k == 0) return nullptr;
  const Local& prev = ms[k - 1];
  const Local& m = ms[k];
  return prev.stamp == m.stamp && (!m.stamp || (prev.px == m.px && m.keeps)) ? &prev : nullptr;
}

// One mark of lay_compose_pieces, worked in the mark's own columns: its spans clipped to the
// layer's columns [0, w), less what `next` (or null) replaces, and less each rim that lies wholly
// on the full coverage of `under` (kept_under, or null): under laid all of that but what this
// mark's own full coverage replaces, and this mark leaves it as it is (a rim so left out is taken
// back in as far as needed to keep a piece of eight pixels, which changes nothing either).
// `layer`, `base` and `out` are the pictures' first bytes, rows `stride` bytes long. `bounds`
// (x0, x1, y0, y1 in the mark's own pixels) are its spans', when known for its rows and columns.
// Widens `r` (x0, x1, y0, y1) by the mark's spans; answers whether it has any.
template <bool Stamp>
inline bool lay_compose_mark(const Local& m, const Local* next, const Local* under, uint8_t* layer, const uint8_t* base,
                             uint8_t* out, ptrdiff_t stride, int w, const int* bounds, int* r) {
  constexpr int bpp = Stamp ? 4 : 1;
  const ptrdiff_t src_stride = static_cast<ptrdiff_t>(m.w) * bpp, at0 = m.r0 * stride + static_cast<ptrdiff_t>(m.x) * 4;
  const int c0 = std::max(0, -m.x), c1 = std::min(m.w, w - m.x);  // the layer's columns
  const RowSpan* spans = m.rows + (m.r0 - m.y);
  int own[4];
  if (!bounds) {
    span_bounds(spans, m.r1 - m.r0, c0, c1, own);
    own[2] += m.r0 - m.y, own[3] += m.r0 - m.y;
    bounds = own;
  }
  if (bounds[1] <= bounds[0]) return false;
  r[0] = std::min(r[0], m.x + bounds[0]), r[1] = std::max(r[1], m.x + bounds[1]);
  r[2] = std::min(r[2], m.y + bounds[2]), r[3] = std::max(r[3], m.y + bounds[3]);
  const uint8_t* src = m.px + static_cast<ptrdiff_t>(m.r0 - m.y) * src_stride;
  uint8_t* d = layer + at0;
  const uint8_t* b = base + at0;
  uint8_t* o = out + at0;
  // Columns [a, a + n) of the row at d, b, o and src.
  auto lay = [&](int a, int n) __attribute__((always_inline)) {
    const ptrdiff_t px = static_cast<ptrdiff_t>(a) * 4;
    if (!(Stamp ? paint_compose_run(d + px, src + a * bpp, n, b + px, o + px)
                : erase_compose_run(d + px, src + a * bpp, n, b + px, o + px)))
      lay_compose_short(Stamp, d + px, src + a * bpp, n, b + px, o + px);
  };
  // The rows a neighbour shares with this mark; its spans there, and its columns in this mark's.
  struct Near {
    int r0 = 0, r1 = 0, dx = 0;
    const RowSpan* at = nullptr;
  };
  auto near = [&](const Local* o) {
    Near n;
    if (!o) return n;
    n.r0 = std::clamp(o->r0, m.r0, m.r1), n.r1 = std::clamp(o->r1, n.r0, m.r1);
    n.dx = o->x - m.x;
    // (Held within its spans when it shares no row, and then never read.)
    n.at = o->rows + std::clamp(n.r0 - o->y, 0, o->h);
    return n;
  };
  const Near nx = near(next), un = near(under);
  for (int yy = m.r0; yy < m.r1; ++yy, ++spans, src += src_stride, d += stride, b += stride, o += stride) {
    const RowSpan& s = *spans;
    const int x0 = std::max(s.first, c0), x1 = std::min(s.last, c1);
    int a = x0, e = x1;
    if (yy >= un.r0 && yy < un.r1) {
      const RowSpan& u = un.at[yy - un.r0];
      const int f0 = u.full_first + un.dx, f1 = u.full_last + un.dx;
      if (f1 > f0) {
        const int m0 = std::max(s.full_first, x0), m1 = std::min(s.full_last, x1);
        if (m1 > m0) {
          a = f0 <= a && f1 >= m0 ? m0 : a;
          e = f0 <= m1 && f1 >= e ? m1 : e;
          if (e - a < 8) a = std::max(x0, e - 8), e = std::min(x1, a + 8);
        } else if (f0 <= a && f1 >= e) {
          continue;  // all rim, and all on under's full coverage
        }
      }
    }
    if (e <= a) continue;
    if (yy < nx.r0 || yy >= nx.r1) {
      lay(a, e - a);
      continue;
    }
    const RowSpan& t = nx.at[yy - nx.r0];
    const Pieces p = outside_wide(a, e, t.full_first + nx.dx, t.full_last + nx.dx);
    lay(p.a0, p.a1 - p.a0);
    if (p.b1 > p.b0) lay(p.b0, p.b1 - p.b0);
  }
  return true;
}

// lay_marks_form's drawing when dst is the only layer that shows (sole_layer): each mark row's
// pieces (its span less what the next mark replaces) laid and composed at once, rows y0..y1 of the
// batch: whatever a later mark changes of a piece, that mark's own pieces compose again (a pixel's
// last change comes in the piece of the last mark that reaches it, which nothing later replaces).
// Returns the rectangle of the marks' spans.
inline eng::RectI lay_compose_pieces(Layer& dst, const Local* ms, int count, int y0, int y1, const ComposeInto& then) {
  const int w = dst.width;
  const ptrdiff_t stride = static_cast<ptrdiff_t>(w) * 4;
  uint8_t* const layer = dst.px.data();
  const uint8_t* const base = then.base->rgba.data();
  uint8_t* const out = then.out->rgba.data();
  int tx0 = w, tx1 = 0, ty0 = y1, ty1 = y0;
  bool stamped = false;
  // The spans' bounds of the picture last met, for its marks that lie wholly on the layer.
  const RowSpan* known = nullptr;
  int known_bounds[4];
  for (int k = 0; k < count; ++k) {
    const Local& m = ms[k];
    const Local* next = k + 1 < count ? &ms[k + 1] : nullptr;
    const bool whole = !m.across && m.r0 == m.y && m.r1 == m.y + m.h;
    if (whole && known != m.rows) span_bounds(m.rows, m.h, 0, m.w, known_bounds), known = m.rows;
    int r[4] = {tx0, tx1, ty0, ty1};
    const int* bounds = whole ? known_bounds : nullptr;
    if (!m.stamp) (void)lay_compose_mark<false>(m, next, kept_under(ms, k), layer, base, out, stride, w, bounds, r);
    else stamped |= lay_compose_mark<true>(m, next, kept_under(ms, k), layer, base, out, stride, w, bounds, r);
    tx0 = r[0], tx1 = r[1], ty0 = r[2], ty1 = r[3];
  }
  if (stamped) dst.used = true;
  if (tx1 <= tx0) return {};
  return {tx0, ty0, tx1 - tx0, ty1 - ty0};
}

// Each row of each mark is laid as its span says (rims blended, a long opaque middle copied),
// less the columns that the next mark's full coverage will replace in that row: they need no
// drawing. Every other pixel is drawn once, in the marks' order, so the bytes are those of
// drawing each mark whole in turn. Marks are drawn one after another, each whole, rather than
// all marks of one row before the next row: overlapping marks then never read pixels whose
// stores, at another alignment, are still on their way to the cache (such loads wait for the
// store to land, and a batch laid row by row did that at every rim). With `then`, the pixels
// whose bytes changed are composed row by row once all marks are laid; while the layer is the
// only one that shows, each piece is composed as it is laid instead (lay_compose_pieces).
eng::RectI lay_marks_form(Layer& dst, const Mark* marks, int count, const ComposeInto* then) {
  if (count <= 0) return {};
  bool small = true;
  for (int k = 0; k < count && small; ++k)
    small = (marks[k].stamp ? marks[k].stamp->padded.width : marks[k].erased->padded.width) > 0;
  if (small) return lay_small_marks(dst, marks, count, then);
  // Per row of the batch: the columns the marks reach, and a few runs that hold every pixel whose
  // bytes changed (marks far apart in one row keep their own runs; a run that meets another, or
  // comes when all are taken, joins the nearest).
  struct Run {
    int a, b;
  };
  struct Reach {
    int x0, x1;
    int runs;
    Run run[4];
    void add(int a, int b) {
      for (int i = 0; i < runs; ++i)
        if (a <= run[i].b + 8 && b >= run[i].a - 8) {
          run[i] = {std::min(run[i].a, a), std::max(run[i].b, b)};
          return;
        }
      if (runs < 4) {
        run[runs++] = {a, b};
        return;
      }
      int best = 0, gap = INT32_MAX;
      for (int i = 0; i < runs; ++i) {
        const int g = std::max(run[i].a - b, a - run[i].b);
        if (g < gap) gap = g, best = i;
      }
      run[best] = {std::min(run[best].a, a), std::max(run[best].b, b)};
    }
  };
  thread_local std::vector<Local> locals;
  thread_local std::vector<Reach> reach;
  locals.resize(static_cast<size_t>(count));
  Local* ms = locals.data();
  const int w = dst.width;
  int y0 = dst.height, y1 = 0;
  for (int k = 0; k < count; ++k) {
    const Mark& m = marks[k];
    Local& l = ms[k];
    l.stamp = m.stamp != nullptr;
    l.rows = l.stamp ? m.stamp->rows.data() : m.erased->rows.data();
    l.px = l.stamp ? m.stamp->rgba.data() : m.erased->alpha.data();
    l.x = m.x, l.y = m.y;
    l.w = l.stamp ? m.stamp->width : m.erased->size;
    l.h = l.stamp ? m.stamp->height : m.erased->size;
    l.across = l.x < 0 || l.x + l.w > dst.width;
    l.keeps = l.stamp && m.stamp->keeps_core;
    l.r0 = std::max(l.y, 0);
    l.r1 = std::min(l.y + l.h, dst.height);
    // Wholly beside the layer: no row of it is drawn.
    if (l.x >= w || l.x + l.w <= 0) l.r1 = l.r0;
    if (l.r1 <= l.r0) continue;
    y0 = std::min(y0, l.r0);
    y1 = std::max(y1, l.r1);
  }
  if (y1 <= y0) return {};
  if (then && sole_layer(*then, dst)) return lay_compose_pieces(dst, ms, count, y0, y1, *then);
  reach.resize(static_cast<size_t>(y1 - y0));
  for (Reach& r : reach) r.x0 = w, r.x1 = 0, r.runs = 0;  // the runs themselves are written before read

  bool stamped = false;
  for (int k = 0; k < count; ++k) {
    const Local& m = ms[k];
    const Local* next = k + 1 < count ? &ms[k + 1] : nullptr;
    for (int yy = m.r0; yy < m.r1; ++yy) {
      const RowSpan& s = m.rows[yy - m.y];
      int x0 = m.x + s.first, x1 = m.x + s.last;
      // Wholly inside, the spans are used as laid out (whole four-pixel steps); across an edge they
      // are clipped, and the row loops take the odd pixels left over.
      if (m.across) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w);
      }
      if (x1 <= x0) continue;
      stamped |= m.stamp;
      const Hidden hid = replaced_by(next, yy, w);
      const Pieces p = outside(x0, x1, hid.s0, hid.s1);
      uint8_t* row = dst.row(yy);
      // Only the pieces drawn here can change: the rest of the row is drawn by the later marks
      // that replace it, and they hold their own pieces.
      bool a_changed = false, b_changed = false;
      if (m.stamp) {
        const uint8_t* src = m.px + (static_cast<ptrdiff_t>(yy - m.y) * m.w - m.x) * 4;
        if (p.a1 > p.a0) a_changed = paint_run(row + static_cast<ptrdiff_t>(p.a0) * 4, src + static_cast<ptrdiff_t>(p.a0) * 4, p.a1 - p.a0);
        if (p.b1 > p.b0) b_changed = paint_run(row + static_cast<ptrdiff_t>(p.b0) * 4, src + static_cast<ptrdiff_t>(p.b0) * 4, p.b1 - p.b0);
      } else {
        const uint8_t* cover = m.px + (static_cast<ptrdiff_t>(yy - m.y) * m.w - m.x);
        if (p.a1 > p.a0) a_changed = erase_run(row + static_cast<ptrdiff_t>(p.a0) * 4, cover + p.a0, p.a1 - p.a0);
        if (p.b1 > p.b0) b_changed = erase_run(row + static_cast<ptrdiff_t>(p.b0) * 4, cover + p.b0, p.b1 - p.b0);
      }
      Reach& rr = reach[static_cast<size_t>(yy - y0)];
      rr.x0 = std::min(rr.x0, x0);
      rr.x1 = std::max(rr.x1, x1);
      if (a_changed) rr.add(p.a0, p.a1);
      if (b_changed) rr.add(p.b0, p.b1);
    }
  }
  if (stamped) dst.used = true;  // before the rows are composed

  int tx0 = w, tx1 = 0, ty0 = y1, ty1 = y0;
  for (int yy = y0; yy < y1; ++yy) {
    const Reach& rr = reach[static_cast<size_t>(yy - y0)];
    const int rx0 = rr.x0, rx1 = rr.x1;
    // Only the runs whose paint changed need composing again (the rest of the picture there
    // already shows the paint as it is), held to the marks' own columns.
    if (then && yy < then->base->height && yy < then->out->height) {
      const int end = std::min({rx1, then->base->width, then->out->width});
      int n0 = 0, n1 = end;  // where the starting picture shows
      if (then->base_reach) n0 = then->base_reach[yy * 2], n1 = then->base_reach[yy * 2 + 1];
      for (int i = 0; i < rr.runs; ++i) {
        int cx0 = std::max({rr.run[i].a, rx0, n0}), cx1 = std::min({rr.run[i].b, end, n1});
        // Composing gives every pixel of a finished row the same bytes however often it is done,
        // so the run grows to whole eight-pixel steps, within the marks' own columns, and the row
        // loops skip their odd-pixel tails.
        if (cx1 <= cx0) continue;
        const int whole = (cx1 - cx0 + 7) / 8 * 8;
        cx1 = std::min(cx0 + whole, end);
        cx0 = std::max(cx1 - whole, rx0);
        compose_row_form(*then->base, then->layers, then->layer_count, yy, cx0, cx1, *then->out, then->copy);
      }
    }
    if (rx1 > rx0) {
      tx0 = std::min(tx0, rx0);
      tx1 = std::max(tx1, rx1);
      ty0 = std::min(ty0, yy);
      ty1 = yy + 1;
    }
  }
  if (tx1 <= tx0) return {};
  return {tx0, ty0, tx1 - tx0, ty1 - ty0};
}
