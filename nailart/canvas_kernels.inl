// Laying marks and composing, written once for every form of the row loops: canvas_brush.cpp
// includes this file inside a namespace per form (plain, SSE2, AVX2; the AVX2 copy compiled for
// AVX2), after defining that form's row loops:
//   over_run(dst, src, n) and erase_run(dst, cover, n), which return the Changed pixels, and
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

// Grows the run [a, b) to whole steps of the wide loops, right up to `right_to` and left down to
// `left_to`, where there is room; the last odd pixels, if any, go through the plain loop.
inline void grow_to_steps(int& a, int& b, int left_to, int right_to) {
  if constexpr (kStep > 1) {
    const int extra = (kStep - (b - a) % kStep) % kStep;
    const int right = std::min(extra, right_to - b);
    b += right;
    a -= std::min(extra - right, a - left_to);
  }
}

// Each row of each mark is one run [first, last) of its pixels with any coverage, minus the
// columns that a later mark's full coverage will replace in that row (they need no drawing), so
// zero, one or two runs. Runs grow to whole steps into pixels where drawing changes nothing: the
// mark's own empty pixels (an empty source pixel leaves the layer's bytes as they are, and so does
// erasing with no coverage) or columns a later mark replaces. Every other pixel is drawn once, in
// the marks' order, so the bytes are those of drawing each mark whole in turn. With `then`, the
// pixels of each row whose bytes changed are composed as soon as the row is laid.
eng::RectI lay_marks_form(Layer& dst, const Mark* marks, int count, const ComposeInto* then) {
  if (count <= 0) return {};
  auto height_of = [](const Mark& m) { return m.stamp ? m.stamp->height : m.erased->size; };
  auto width_of = [](const Mark& m) { return m.stamp ? m.stamp->width : m.erased->size; };
  int y0 = dst.height, y1 = 0;
  for (int k = 0; k < count; ++k) {
    y0 = std::min(y0, std::max(marks[k].y, 0));
    y1 = std::max(y1, std::min(marks[k].y + height_of(marks[k]), dst.height));
  }
  // Per mark, the columns of this row that later marks replace.
  struct Skip {
    int s0, s1;
  };
  Skip small[64];
  std::vector<Skip> big;
  Skip* skip = small;
  if (count > 64) {
    big.resize(static_cast<size_t>(count));
    skip = big.data();
  }
  const int w = dst.width;
  int tx0 = w, tx1 = 0, ty0 = y1, ty1 = y0;
  for (int yy = y0; yy < y1; ++yy) {
    int u0 = 0, u1 = 0;  // a run of this row that the marks after k replace
    for (int k = count - 1; k >= 0; --k) {
      const Mark& m = marks[k];
      if (yy < m.y || yy >= m.y + height_of(m)) continue;
      skip[k] = {u0, u1};
      const RowSpan& s = (m.stamp ? m.stamp->rows : m.erased->rows)[static_cast<size_t>(yy - m.y)];
      const int f0 = std::max(m.x + s.full_first, 0), f1 = std::min(m.x + s.full_last, w);
      if (f1 <= f0) continue;
      if (u1 <= u0) u0 = f0, u1 = f1;
      else if (f0 <= u1 && f1 >= u0) u0 = std::min(u0, f0), u1 = std::max(u1, f1);
      else if (f1 - f0 > u1 - u0) u0 = f0, u1 = f1;
    }
    uint8_t* row = dst.row(yy);
    int rx0 = w, rx1 = 0;
    Changed changed{w, 0};
    for (int k = 0; k < count; ++k) {
      const Mark& m = marks[k];
      if (yy < m.y || yy >= m.y + height_of(m)) continue;
      const RowSpan& s = (m.stamp ? m.stamp->rows : m.erased->rows)[static_cast<size_t>(yy - m.y)];
      const int mw = width_of(m);
      const int lo = std::max(m.x, 0), hi = std::min(m.x + mw, w);  // the mark's columns on the layer
      const int x0 = std::max(m.x + s.first, lo), x1 = std::min(m.x + s.last, hi);
      if (x1 <= x0) continue;
      if (m.stamp) dst.used = true;  // before the row is composed
      rx0 = std::min(rx0, x0);
      rx1 = std::max(rx1, x1);
      // The runs left to draw: [a0, a1) and [b0, b1).
      const int k0 = std::clamp(skip[k].s0, x0, x1), k1 = std::clamp(skip[k].s1, x0, x1);
      int a0 = x0, a1 = x1, b0 = x1, b1 = x1;
      if (k1 > k0) {
        a1 = k0, b0 = k1;
        if (a1 > a0) grow_to_steps(a0, a1, lo, k1);
        if (b1 > b0) grow_to_steps(b0, b1, k0, hi);
      } else {
        grow_to_steps(a0, a1, lo, hi);
      }
      if (m.stamp) {
        const uint8_t* src = &m.stamp->rgba[static_cast<size_t>(yy - m.y) * mw * 4] - static_cast<ptrdiff_t>(m.x) * 4;
        if (a1 > a0) changed.add(over_run(row + static_cast<size_t>(a0) * 4, src + static_cast<ptrdiff_t>(a0) * 4, a1 - a0), a0);
        if (b1 > b0) changed.add(over_run(row + static_cast<size_t>(b0) * 4, src + static_cast<ptrdiff_t>(b0) * 4, b1 - b0), b0);
      } else {
        const uint8_t* cover = &m.erased->alpha[static_cast<size_t>(yy - m.y) * mw] - m.x;
        if (a1 > a0) changed.add(erase_run(row + static_cast<size_t>(a0) * 4, cover + a0, a1 - a0), a0);
        if (b1 > b0) changed.add(erase_run(row + static_cast<size_t>(b0) * 4, cover + b0, b1 - b0), b0);
      }
    }
    // Only the pixels whose paint changed need composing again (the rest of the picture there
    // already shows the paint as it is).
    // Steps may reach past the marks into pixels they leave as they are: held to the marks.
    if (then) {
      const int cx0 = std::max(changed.lo, rx0), cx1 = std::min({changed.hi, rx1, then->base->width, then->out->width});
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

