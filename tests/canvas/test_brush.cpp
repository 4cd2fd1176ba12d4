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

// The forms of the kernels this CPU runs: the plain loops, SSE2, AVX2.
std::vector<Isa> forms() {
  std::vector<Isa> out;
  for (Isa isa : {Isa::Plain, Isa::Sse2, Isa::Avx2})
    if (cpu_runs(isa)) out.push_back(isa);
  return out;
}

TEST(CanvasKernels, EveryFormOfTheRowLoopsGivesThePlainLoopsBytes) {
  std::mt19937 g(12);
  for (Isa isa : forms())
    for (int round = 0; round < 40; ++round)
      for (int n = 0; n <= 37; ++n)
        for (int offset : {0, 1, 3}) {  // misaligned rows, as stamps land anywhere
          SCOPED_TRACE(std::string(isa_name(isa)) + " n " + std::to_string(n) + " offset " + std::to_string(offset));
          const RowLoops& rows = kernels(isa).rows;
          const bool premul = round % 2 == 0;  // both valid and wrapping inputs
          const Bytes dst = random_pixels(g, n + offset, premul), src = random_pixels(g, n + offset, premul);
          const Bytes cover = random_bytes(g, static_cast<size_t>(n + offset));
          const size_t at = static_cast<size_t>(offset) * 4;
          Bytes a = dst, b = dst;
          rows.over(a.data() + at, src.data() + at, n);
          over_row_portable(b.data() + at, src.data() + at, n);
          ASSERT_EQ(a, b) << "over";
          a = b = dst;
          rows.atop(a.data() + at, src.data() + at, n);
          atop_row_portable(b.data() + at, src.data() + at, n);
          ASSERT_EQ(a, b) << "atop";
          a = b = dst;
          rows.erase(a.data() + at, cover.data() + offset, n);
          erase_row_portable(b.data() + at, cover.data() + offset, n);
          ASSERT_EQ(a, b) << "erase";
        }
}

TEST(CanvasKernels, TheCanvasUsesTheWidestFormTheCpuRuns) {
  EXPECT_TRUE(cpu_runs(Isa::Plain));
  EXPECT_TRUE(cpu_runs(best_isa()));
#if defined(__x86_64__)
  EXPECT_TRUE(cpu_runs(Isa::Sse2));
  EXPECT_EQ(best_isa() == Isa::Avx2, __builtin_cpu_supports("avx2") != 0);
#endif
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

// The dab's coverage over stripes of two colours, three columns each: with opaque paint, a stamp
// whose full coverage is not one colour.
Stamp stripes_of(const Stamp& dab) {
  Bytes px = dab.rgba;
  for (size_t i = 0; i < px.size() / 4; ++i)
    if (i % static_cast<size_t>(dab.width) / 3 % 2) {
      const uint8_t a = px[i * 4 + 3];
      px[i * 4] = a, px[i * 4 + 1] = static_cast<uint8_t>(a / 2), px[i * 4 + 2] = 0;
    }
  return stamp_from_premultiplied(dab.width, dab.height, px.data());
}

// A white four-pointed star `side` pixels across: alpha_of(v, r) gives each pixel's alpha from its
// star distance v (1 on the outline) and its distance r from the centre (1 at the side's middle).
template <class Alpha>
Premul star_picture(int side, Alpha alpha_of) {
  Premul star;
  star.width = star.height = side;
  star.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
  const float half = side / 2.f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = std::fabs(x + 0.5f - half) / half, dy = std::fabs(y + 0.5f - half) / half;
      const int a = alpha_of(std::sqrt(dx) + std::sqrt(dy), std::hypot(dx, dy));
      std::fill_n(&star.rgba[(static_cast<size_t>(y) * side + x) * 4], 4, static_cast<uint8_t>(a));
    }
  return star;
}

TEST(CanvasKernels, StampsAndErasingMatchThePlainLoopOverEveryPixel) {
  std::mt19937 g(3);
  // A ring-holed star turned a little: rows with gaps and several opaque runs.
  const Premul star = star_picture(24, [](float v, float r) { return v <= 1 && (r < 0.15f || r > 0.3f) ? 255 : 0; });
  const Premul turned = rotate(star, 0.3f);
  const Stamp star_stamp = stamp_from_premultiplied(turned.width, turned.height, turned.rgba.data());
  // The same star small enough to be kept padded.
  const Premul small = rotate(star_picture(14, [](float v, float r) { return v <= 1 && (r < 0.15f || r > 0.3f) ? 255 : 0; }), 0.3f);
  const Stamp small_star = stamp_from_premultiplied(small.width, small.height, small.rgba.data());
  ASSERT_GT(small_star.padded.width, 0);
  for (float diameter : {0.5f, 1.f, 3.f, 7.5f, 20.f, 37.f}) {
    const DabMask mask = make_dab_mask(diameter);
    const Stamp dab = stamp_from_mask(mask, {200, 60, 120, 230});
    for (const Stamp* s : {&dab, &star_stamp, &small_star})
      for (const Placement& p : placements(s->width)) {
        SCOPED_TRACE("diameter " + std::to_string(diameter) + (s == &dab ? " dab" : s == &small_star ? " small star" : " star") + " at " +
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

// The starting picture with the layer (and the one above it, when given) atop it, every pixel,
// with the plain loops.
eng::Image reference_compose(const eng::Image& base, const Layer& l, const Layer* above = nullptr) {
  eng::Image out = base;
  for (int y = 0; y < base.height; ++y) {
    atop_row_portable(out.at(0, y), l.row(y), base.width);
    if (above) atop_row_portable(out.at(0, y), above->row(y), base.width);
  }
  return out;
}

// A stroke's worth of marks laid together, in every form, against each mark laid in turn by the
// plain loop over every pixel: dab sizes from a pixel to the widest brush, strokes inside and
// across every edge, opaque and translucent paint, glitter stars on top, and the eraser. The
// picture composed along the way must be the whole composition of the final layer.
// A mark laid on the full coverage of the same stamp just before it leaves it as it is only for a
// stamp whose full coverage is one opaque colour that every pixel of it blends back to.
TEST(CanvasKernels, OnlyAStampOfOneOpaqueColourKeepsItsFullCoverage) {
  const DabMask mask = make_dab_mask(20);
  const Stamp opaque = stamp_from_mask(mask, {200, 60, 120, 255}), translucent = stamp_from_mask(mask, {200, 60, 120, 254});
  const Premul star = star_picture(21, [](float v, float) { return v <= 0.8f ? 255 : v <= 1 ? static_cast<int>((1 - v) * 1275) : 0; });
  // A premultiplied pixel that is not what its colour gives under the star's coverage.
  Premul odd = star;
  const size_t rim = [&] {
    for (size_t i = 0; i < odd.rgba.size() / 4; ++i)
      if (odd.rgba[i * 4 + 3] > 0 && odd.rgba[i * 4 + 3] < 200) return i;
    return size_t{0};
  }();
  odd.rgba[rim * 4] = 0;
  const struct {
    const char* what;
    Stamp stamp;
    bool keeps;
  } cases[] = {
      {"a dab of opaque paint", opaque, true},
      {"a dab of translucent paint (nothing fully covered)", translucent, false},
      {"the dab over two colours of stripes", stripes_of(opaque), false},
      {"a white star", stamp_from_premultiplied(star.width, star.height, star.rgba.data()), true},
      {"the star with one rim pixel darker than white gives", stamp_from_premultiplied(odd.width, odd.height, odd.rgba.data()), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stamp.keeps_core, c.keeps) << c.what;
}

TEST(CanvasKernels, MarksLaidTogetherInEveryFormGiveEachMarkInTurn) {
  std::mt19937 g(27);
  const int w = 90, h = 70;
  eng::Image base = eng::Image::make(w, h);  // an oval nail: transparent corners, a soft edge
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (x + 0.5f - w / 2.f) / (w / 2.f), dy = (y + 0.5f - h / 2.f) / (h / 2.f);
      const float r = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = base.at(x, y);
      p[0] = static_cast<uint8_t>(g()), p[1] = static_cast<uint8_t>(g()), p[2] = static_cast<uint8_t>(g());
      p[3] = r < 0.9f ? 255 : r < 1 ? static_cast<uint8_t>((1 - r) * 2550) : 0;
    }
  const std::vector<int> reach = base_row_reach(base);
  // A soft-edged star.
  const Premul star = star_picture(21, [](float v, float) { return v <= 0.8f ? 255 : v <= 1 ? static_cast<int>((1 - v) * 1275) : 0; });
  const Premul turned = rotate(star, 0.4f);
  const Stamp star_stamp = stamp_from_premultiplied(turned.width, turned.height, turned.rgba.data());
  // Glitter of a narrow brush: stars small enough to be kept padded, laid with small dabs alone.
  const Premul small = rotate(star_picture(12, [](float v, float) { return v <= 0.8f ? 255 : v <= 1 ? static_cast<int>((1 - v) * 1275) : 0; }), 0.4f);
  const Stamp small_star = stamp_from_premultiplied(small.width, small.height, small.rgba.data());
  ASSERT_GT(small_star.padded.width, 0);

  struct Stroke {
    float x0, y0, x1, y1;
  };
  const Stroke strokes[] = {{20, 30, 70, 40}, {-10, 5, 50, -8}, {80, 10, 100, 75}, {45, 80, 45, -20}, {30, 35, 31, 36}};
  for (float diameter : {0.5f, 1.f, 3.f, 10.f, 20.f, 37.f, 60.f, 80.f})
    for (const Rgba8 colour : {Rgba8{200, 60, 120, 255}, Rgba8{30, 200, 90, 140}})
      for (const Stroke& st : strokes)
        for (int kind = 0; kind < 7; ++kind) {  // brush, brush with stars, eraser, brush with small stars,
                                                 // spray dots scattered apart or over each other, a
                                                 // striped dab (no one colour that laying keeps)
          const DabMask mask = make_dab_mask(diameter);
          const Stamp dab = stamp_from_mask(mask, colour);
          const Stamp striped = kind == 6 ? stripes_of(dab) : Stamp{};
          std::vector<Mark> marks;
          if (kind >= 4) {
            const int spread = kind == 4 ? 90 : 20;
            for (int i = 0; i < 12; ++i)
              marks.push_back({&dab, nullptr, static_cast<int>(g() % spread) - 6, static_cast<int>(g() % (spread * h / w)) - 6});
          }
          const float len = std::hypot(st.x1 - st.x0, st.y1 - st.y0), step = std::max(1.f, diameter / 4);
          for (float t = 0; (kind < 4 || kind == 6) && t <= len; t += step) {
            const float cx = st.x0 + (st.x1 - st.x0) * t / std::max(len, 1.f), cy = st.y0 + (st.y1 - st.y0) * t / std::max(len, 1.f);
            const int x = static_cast<int>(std::floor(cx - mask.size / 2.f + 0.5f));
            const int y = static_cast<int>(std::floor(cy - mask.size / 2.f + 0.5f));
            marks.push_back(kind == 2 ? Mark{nullptr, &mask, x, y} : Mark{kind == 6 ? &striped : &dab, nullptr, x, y});
            if (kind == 1 && marks.size() % 3 == 0)
              marks.push_back({&star_stamp, nullptr, static_cast<int>(cx) - 12, static_cast<int>(cy) - 6});
            if (kind == 3 && marks.size() % 3 == 0)
              marks.push_back({&small_star, nullptr, static_cast<int>(cx) - 7, static_cast<int>(cy) - 3});
          }
          Layer before;
          before.reset(w, h);
          if (kind == 2 || g() % 2) before = random_layer(g, w, h), before.used = true;
          // Each mark in turn, pixel by pixel.
          Layer expected = before;
          eng::RectI expected_rect;
          for (const Mark& m : marks) {
            if (m.stamp) expected = reference_blend(expected, *m.stamp, m.x, m.y);
            else expected = reference_erase(expected, *m.erased, m.x, m.y);
            Layer probe = before;  // the rectangle one mark alone reports, in the plain form
            expected_rect = expected_rect.united(kernels(Isa::Plain).lay_marks(probe, &m, 1, nullptr));
          }
          // Composing whole rows; only where the nail shows; and that under a translucent layer
          // above the paint, into a copy as well.
          Layer above = random_layer(g, w, h);
          above.used = true;
          for (Isa isa : forms())
            for (int way = 0; way < 3; ++way) {
              const bool nail_only = way > 0, covered = way == 2;
              SCOPED_TRACE(std::string(isa_name(isa)) + " diameter " + std::to_string(diameter) + " alpha " +
                           std::to_string(colour.a) + " stroke from " + std::to_string(st.x0) + "," +
                           std::to_string(st.y0) + " kind " + std::to_string(kind) + " way " + std::to_string(way));
              Layer laid = before;
              eng::Image shown = reference_compose(base, before, covered ? &above : nullptr);
              eng::Image copy = shown;
              const Layer* layers[] = {&laid, &above};
              const ComposeInto then{&base, layers, covered ? 2 : 1, &shown, covered ? &copy : nullptr,
                                     nail_only ? reach.data() : nullptr};
              const eng::RectI r = kernels(isa).lay_marks(laid, marks.data(), static_cast<int>(marks.size()), &then);
              ASSERT_EQ(laid.px, expected.px);
              // The marks' own rectangle, or more where whole padded rows were composed (the
              // picture's bytes there stay as composing gives them), never past the layer.
              const eng::RectI both = r.united(expected_rect), inside = r.clipped(w, h);
              EXPECT_TRUE(both.x == r.x && both.w == r.w && inside.x == r.x && inside.w == r.w)
                  << r.x << "+" << r.w << " for the marks' " << expected_rect.x << "+" << expected_rect.w;
              EXPECT_EQ(r.y, expected_rect.y);
              EXPECT_EQ(r.h, expected_rect.h);
              expect_changes_inside(before, laid, r);
              Layer alone = before;  // laid without composing: exactly the marks' own rectangle
              const eng::RectI bare = kernels(isa).lay_marks(alone, marks.data(), static_cast<int>(marks.size()), nullptr);
              EXPECT_EQ(bare.x, expected_rect.x);
              EXPECT_EQ(bare.y, expected_rect.y);
              EXPECT_EQ(bare.w, expected_rect.w);
              EXPECT_EQ(bare.h, expected_rect.h);
              ASSERT_EQ(shown.rgba, reference_compose(base, expected, covered ? &above : nullptr).rgba);
              if (covered) {
                ASSERT_EQ(copy.rgba, shown.rgba);
              }
            }
        }
}

}  // namespace
