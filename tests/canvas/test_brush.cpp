// Tests of the canvas's pixel kernels: the rounded division, the SSE2 row loops against their
// plain twins, the plain loops against their formulas, and stamps and erasing laid row by row
// (spans, copied middles, edges of the layer) against the plain loop over every stamp pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "nailart/canvas_brush.h"
#include "nailart/canvas_image.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace nailcanvas;

Bytes random_bytes(std::mt19937& g, size_t n) {
  Bytes b(n);
  for (uint8_t& v : b) v = static_cast<uint8_t>(g());
  return b;
}

// Random pixels, premultiplied or not, with plenty of alpha 0 and 255 among them.
Bytes random_pixels(std::mt19937& g, int n, bool premultiplied) {
  Bytes b = random_bytes(g, static_cast<size_t>(n) * 4);
  for (int i = 0; i < n; ++i) {
    uint8_t* p = &b[static_cast<size_t>(i) * 4];
    const unsigned pick = g() % 4;
    if (pick == 0) p[3] = 0;
    if (pick == 1) p[3] = 255;
    if (premultiplied)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] % (p[3] + 1));
  }
  return b;
}

TEST(CanvasKernels, Div255RoundsEveryProductToNearest) {
  for (uint32_t x = 0; x <= 255 * 255; ++x)
    ASSERT_EQ(div255(x), static_cast<uint32_t>(std::lround(x / 255.0))) << x;
}

TEST(CanvasKernels, FastRowLoopsGiveThePlainLoopsBytes) {
  std::mt19937 g(12);
  for (int round = 0; round < 40; ++round)
    for (int n = 0; n <= 37; ++n)
      for (int offset : {0, 1, 3}) {  // misaligned rows, as stamps land anywhere
        SCOPED_TRACE("n " + std::to_string(n) + " offset " + std::to_string(offset));
        const bool premul = round % 2 == 0;  // both valid and wrapping inputs
        const Bytes dst = random_pixels(g, n + offset, premul), src = random_pixels(g, n + offset, premul);
        const Bytes cover = random_bytes(g, static_cast<size_t>(n + offset));
        const size_t at = static_cast<size_t>(offset) * 4;
        Bytes a = dst, b = dst;
        over_row(a.data() + at, src.data() + at, n);
        over_row_portable(b.data() + at, src.data() + at, n);
        ASSERT_EQ(a, b) << "over";
        a = b = dst;
        atop_row(a.data() + at, src.data() + at, n);
        atop_row_portable(b.data() + at, src.data() + at, n);
        ASSERT_EQ(a, b) << "atop";
        a = b = dst;
        erase_row(a.data() + at, cover.data() + offset, n);
        erase_row_portable(b.data() + at, cover.data() + offset, n);
        ASSERT_EQ(a, b) << "erase";
      }
}

TEST(CanvasKernels, PlainRowLoopsFollowTheirFormulas) {
  std::mt19937 g(7);
  const int n = 4096;
  const Bytes dst = random_pixels(g, n, false), src = random_pixels(g, n, true), cover = random_bytes(g, n);
  Bytes over = dst, atop = dst, erased = dst;
  over_row_portable(over.data(), src.data(), n);
  atop_row_portable(atop.data(), src.data(), n);
  erase_row_portable(erased.data(), cover.data(), n);
  auto scaled = [](int v, int f) { return static_cast<int>(std::lround(v * f / 255.0)); };
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) {
      const size_t k = static_cast<size_t>(i) * 4 + c;
      const int sa = src[static_cast<size_t>(i) * 4 + 3], da = dst[static_cast<size_t>(i) * 4 + 3];
      ASSERT_EQ(over[k], src[k] + scaled(dst[k], 255 - sa)) << i << "," << c;
      const int atop_expected = (da == 0 || c == 3) ? dst[k] : src[k] + scaled(dst[k], 255 - sa);
      ASSERT_EQ(atop[k], atop_expected) << i << "," << c;
      ASSERT_EQ(erased[k], scaled(dst[k], 255 - cover[static_cast<size_t>(i)])) << i << "," << c;
    }
}

// A layer filled with random premultiplied paint.
Layer random_layer(std::mt19937& g, int w, int h) {
  Layer l;
  l.reset(w, h);
  l.px = random_pixels(g, w * h, true);
  return l;
}

struct Placement {
  int x, y;
};

// Dab positions inside, across every edge and corner, and wholly off a 40 x 30 layer.
std::vector<Placement> placements(int size) {
  return {{5, 4},           {-size / 2, 5},      {40 - size / 2, 3}, {3, -size / 2},  {6, 30 - size / 2},
          {-3, -3},         {40 - size + 3, 30 - size + 3},          {-size, 0},      {40, 10},
          {0, 0},           {40 - size, 30 - size}};
}

// The plain loop over every pixel of the stamp that lies on the layer, row by row.
Layer reference_blend(Layer l, const Stamp& s, int x, int y) {
  for (int sy = 0; sy < s.height; ++sy)
    for (int sx = 0; sx < s.width; ++sx) {
      const int lx = x + sx, ly = y + sy;
      if (lx < 0 || ly < 0 || lx >= l.width || ly >= l.height) continue;
      over_row_portable(l.row(ly) + static_cast<size_t>(lx) * 4,
                        &s.rgba[(static_cast<size_t>(sy) * s.width + sx) * 4], 1);
    }
  return l;
}

Layer reference_erase(Layer l, const DabMask& m, int x, int y) {
  for (int my = 0; my < m.size; ++my)
    for (int mx = 0; mx < m.size; ++mx) {
      const int lx = x + mx, ly = y + my;
      if (lx < 0 || ly < 0 || lx >= l.width || ly >= l.height) continue;
      erase_row_portable(l.row(ly) + static_cast<size_t>(lx) * 4, &m.alpha[static_cast<size_t>(my) * m.size + mx], 1);
    }
  return l;
}

void expect_changes_inside(const Layer& before, const Layer& after, eng::RectI r) {
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside) {
        ASSERT_EQ(0, std::memcmp(before.row(y) + x * 4, after.row(y) + x * 4, 4)) << "changed outside " << x << "," << y;
      }
    }
}

TEST(CanvasKernels, StampsAndErasingMatchThePlainLoopOverEveryPixel) {
  std::mt19937 g(3);
  // A ring-holed star turned a little: rows with gaps and several opaque runs.
  Premul star;
  star.width = star.height = 24;
  star.rgba.assign(24 * 24 * 4, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const float dx = std::fabs(x + 0.5f - 12) / 12, dy = std::fabs(y + 0.5f - 12) / 12;
      const float v = std::sqrt(dx) + std::sqrt(dy), r = std::hypot(dx, dy);
      if (v <= 1 && (r < 0.15f || r > 0.3f)) std::fill_n(&star.rgba[(static_cast<size_t>(y) * 24 + x) * 4], 4, 255);
    }
  const Premul turned = rotate(star, 0.3f);
  const Stamp star_stamp = stamp_from_premultiplied(turned.width, turned.height, turned.rgba.data());
  for (float diameter : {0.5f, 1.f, 3.f, 7.5f, 20.f, 37.f}) {
    const DabMask mask = make_dab_mask(diameter);
    const Stamp dab = stamp_from_mask(mask, {200, 60, 120, 230});
    for (const Stamp* s : {&dab, &star_stamp})
      for (const Placement& p : placements(s->width)) {
        SCOPED_TRACE("diameter " + std::to_string(diameter) + (s == &dab ? " dab" : " star") + " at " +
                     std::to_string(p.x) + "," + std::to_string(p.y));
        const Layer before = random_layer(g, 40, 30);
        Layer blended = before;
        const eng::RectI r = blend_stamp(blended, *s, p.x, p.y);
        ASSERT_EQ(blended.px, reference_blend(before, *s, p.x, p.y).px);
        expect_changes_inside(before, blended, r);
        if (s != &dab) continue;
        Layer erased = before;
        const eng::RectI e = erase_mask(erased, mask, p.x, p.y);
        ASSERT_EQ(erased.px, reference_erase(before, mask, p.x, p.y).px);
        expect_changes_inside(before, erased, e);
      }
  }
}

}  // namespace
