// Laying marks and composing, written once for every form of the row loops: canvas_brush.cpp
// includes this file inside a namespace per form (plain, SSE2, AVX2; the AVX2 copy compiled for
// AVX2), after defining that form's row loops:
//   over_run(dst, src, n) and erase_run(dst, cover, n), which answer whether any byte changed, and
//   atop_run(out, base, src, n), which writes base atop src into out (out may be base).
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

// Each row of each mark is laid as its span says (rims blended, a long opaque middle copied),
// less the columns that a later mark's full coverage will replace in that row: they need no
// drawing. Every other pixel is drawn once, in the marks' order, so the bytes are those of
// drawing each mark whole in turn. With `then`, the pixels of each row whose bytes changed are
// composed as soon as the row is laid.
eng::RectI lay_marks_form(Layer& dst, const Mark* marks, int count, const ComposeInto* then) {
  if (count <= 0) return {};
  // What the loops read of each mark, held here: the layer's bytes are written through byte
  // pointers, which would make the compiler fetch the marks' fields again after every write.
  struct Local {
    const RowSpan* rows;
    const uint8_t* px;  // premultiplied pixels, or coverage bytes
    int x, y, w, h;
    bool stamp;
    bool across;  // reaches past the layer's left or right edge
    int s0, s1;  // in the current row, the columns that later marks replace
  };
  Local small[64];
  std::vector<Local> big;
  Local* ms = small;
  if (count > 64) {
    big.resize(static_cast<size_t>(count));
    ms = big.data();
  }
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
    y0 = std::min(y0, std::max(l.y, 0));
    y1 = std::max(y1, std::min(l.y + l.h, dst.height));
  }
  bool stamped = false;
  int tx0 = w, tx1 = 0, ty0 = y1, ty1 = y0;
  for (int yy = y0; yy < y1; ++yy) {
    int u0 = 0, u1 = 0;  // a run of this row that the marks after k replace
    for (int k = count - 1; k >= 0; --k) {
      Local& m = ms[k];
      if (yy < m.y || yy >= m.y + m.h) continue;
      m.s0 = u0, m.s1 = u1;
      const RowSpan& s = m.rows[yy - m.y];
      const int f0 = std::max(m.x + s.full_first, 0), f1 = std::min(m.x + s.full_last, w);
      if (f1 <= f0) continue;
      if (u1 <= u0) u0 = f0, u1 = f1;
      else if (f0 <= u1 && f1 >= u0) u0 = std::min(u0, f0), u1 = std::max(u1, f1);
      else if (f1 - f0 > u1 - u0) u0 = f0, u1 = f1;
    }
    uint8_t* row = dst.row(yy);
    int rx0 = w, rx1 = 0;
    int changed0 = w, changed1 = 0;  // the runs that changed any byte
    auto changed = [&](bool any, int a, int b) {
      if (!any) return;
      changed0 = std::min(changed0, a);
      changed1 = std::max(changed1, b);
    };
    for (int k = 0; k < count; ++k) {
      const Local& m = ms[k];
      if (yy < m.y || yy >= m.y + m.h) continue;
      const RowSpan& s = m.rows[yy - m.y];
      int x0 = m.x + s.first, c0 = m.x + s.core_first, c1 = m.x + s.core_last, x1 = m.x + s.last;
      // Wholly inside, the spans are used as laid out; across an edge they are clipped, and the
      // row loops take the odd pixels left over.
      if (m.across) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w);
        c0 = std::clamp(c0, x0, std::max(x0, x1));
        c1 = std::clamp(c1, c0, std::max(c0, x1));
      }
      if (x1 <= x0) continue;
      stamped |= m.stamp;
      rx0 = std::min(rx0, x0);
      rx1 = std::max(rx1, x1);
      const int s0 = m.s0, s1 = m.s1;
      auto px = [&](int column) { return row + static_cast<size_t>(column) * 4; };
      // The copied (or cleared) middle, less what later marks replace: changed as far as we know.
      auto middle = [&](auto&& fill) {
        if (c1 <= c0) return;
        const int l = std::clamp(s0, c0, c1), r = std::clamp(s1, c0, c1);
        if (r <= l) {
          fill(c0, c1);
        } else {
          if (l > c0) fill(c0, l);
          if (c1 > r) fill(r, c1);
        }
        changed(true, c0, c1);
      };
      if (m.stamp) {
        const uint8_t* src = m.px + (static_cast<ptrdiff_t>(yy - m.y) * m.w - m.x) * 4;
        auto blend = [&](int a, int b) {
          const Pieces p = outside(a, b, s0, s1);
          if (p.a1 > p.a0) changed(over_run(px(p.a0), src + static_cast<ptrdiff_t>(p.a0) * 4, p.a1 - p.a0), p.a0, p.a1);
          if (p.b1 > p.b0) changed(over_run(px(p.b0), src + static_cast<ptrdiff_t>(p.b0) * 4, p.b1 - p.b0), p.b0, p.b1);
        };
        blend(x0, c0);
        middle([&](int a, int b) { std::memcpy(px(a), src + static_cast<ptrdiff_t>(a) * 4, static_cast<size_t>(b - a) * 4); });
        blend(c1, x1);
      } else {
        const uint8_t* cover = m.px + (static_cast<ptrdiff_t>(yy - m.y) * m.w - m.x);
        auto erase = [&](int a, int b) {
          const Pieces p = outside(a, b, s0, s1);
          if (p.a1 > p.a0) changed(erase_run(px(p.a0), cover + p.a0, p.a1 - p.a0), p.a0, p.a1);
          if (p.b1 > p.b0) changed(erase_run(px(p.b0), cover + p.b0, p.b1 - p.b0), p.b0, p.b1);
        };
        erase(x0, c0);
        middle([&](int a, int b) { std::memset(px(a), 0, static_cast<size_t>(b - a) * 4); });
        erase(c1, x1);
      }
    }
    if (stamped) dst.used = true;  // before the row is composed
    // Only the runs whose paint changed need composing again (the rest of the picture there
    // already shows the paint as it is), held to the marks' own columns.
    if (then) {
      int cx0 = std::max(changed0, rx0);
      const int end = std::min({rx1, then->base->width, then->out->width});
      int cx1 = std::min(changed1, end);
      // Composing gives every pixel of a finished row the same bytes however often it is done, so
      // the run grows to whole eight-pixel steps, within the marks' own columns, and the row loops
      // skip their odd-pixel tails.
      if (cx1 > cx0) {
        const int whole = (cx1 - cx0 + 7) / 8 * 8;
        cx1 = std::min(cx0 + whole, end);
        cx0 = std::max(cx1 - whole, rx0);
      }
      if (yy < then->base->height && yy < then->out->height && cx1 > cx0)
        compose_row_form(*then->base, then->layers, then->layer_count, yy, cx0, cx1, *then->out, then->copy);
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

