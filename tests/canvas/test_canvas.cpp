// Tests of the nail canvas through its bridge: what strokes, eraser, glitter, spray, patterns,
// fill, ornaments and stickers do to the nail's texture, which rectangle is written, and that the
// painting outlives the canvas. Pictures are built in memory (canvas_fixture.h).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <set>

#include "canvas_fixture.h"
#include "engine/core/log.h"
#include "nailart/canvas_stroke.h"

namespace canvas_test {
namespace {

using CanvasStroke = CanvasFixture;

// Pixels whose colour differs from the starting picture.
std::vector<std::pair<int, int>> changed(const eng::Image& now, const eng::Image& before) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x)
      if (px(now, x, y) != px(before, x, y)) out.push_back({x, y});
  return out;
}

float distance_to_segment(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b) {
  const eng::Vec2 ab = b - a, ap = p - a;
  const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.f, 1.f);
  return (p - (a + ab * t)).length();
}

TEST_F(CanvasStroke, PaintsUnderTheStrokeInsideTheNailAndNothingOutsideIt) {
  // Across the whole canvas, so the stroke also runs over the transparent corners and beyond.
  const eng::Vec2 a{-30, 20}, b{150, 180};
  stroke({a, {60, 100}, b});
  int painted = 0;
  for (int y = 0; y < nail.height; ++y)
    for (int x = 0; x < nail.width; ++x) {
      const Rgba was = px(nail, x, y), now = px(shown(), x, y);
      const float d = distance_to_segment({x + 0.5f, y + 0.5f}, a, b);
      if (was[3] == 0) {
        ASSERT_EQ(now, was) << "outside the nail at " << x << "," << y;
      } else if (d > 12) {
        ASSERT_EQ(now, was) << "away from the stroke at " << x << "," << y;
      } else if (d < 6 && was[3] == 255) {
        ASSERT_EQ(now, kBlue) << "under the stroke at " << x << "," << y;
        ++painted;
      }
    }
  EXPECT_GT(painted, 1000);
  // The canvas's own picture is what the texture shows.
  EXPECT_EQ(canvas().picture().rgba, shown().rgba);
}

TEST_F(CanvasStroke, PartlyTransparentEdgeTakesPaintWeightedByItsAlphaAndKeepsIt) {
  bridge->f_FillColor(0);
  int edge = 0;
  for (int y = 0; y < nail.height; ++y)
    for (int x = 0; x < nail.width; ++x) {
      const Rgba was = px(nail, x, y), now = px(shown(), x, y);
      EXPECT_EQ(now[3], was[3]);
      if (was[3] > 0) {
        EXPECT_EQ(now, (Rgba{kBlue[0], kBlue[1], kBlue[2], was[3]})) << x << "," << y;
      }
      edge += was[3] > 0 && was[3] < 255;
    }
  EXPECT_GT(edge, 50);
  EXPECT_TRUE(bridge->f_FilledOn(0, 0.99f));
}

TEST_F(CanvasStroke, InitPaintWithoutScaleTakesColourAndWidthAndKeepsTheScale) {
  eng::Screen::set_size(1080, 1920);
  bridge->f_InitPaint(eng::Color(1, 0, 0, 1), 40, 3);
  EXPECT_EQ(canvas().scale(), 1.f) << "the scale of the first initPaint stays";
  EXPECT_EQ(canvas().draw_id(), 3);
  stroke({{20, 100}, {100, 100}});
  EXPECT_EQ(px(shown(), 60, 100), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(px(shown(), 60, 100 - 15), (Rgba{255, 0, 0, 255})) << "40 pixels wide";
  EXPECT_EQ(px(shown(), 60, 100 - 25), px(nail, 60, 75));
}

TEST_F(CanvasStroke, CoverageAnswersBeforeAndAfterPainting) {
  EXPECT_FALSE(bridge->f_FilledOn(0, 0.f));
  stroke({{10, 100}, {110, 100}});
  EXPECT_TRUE(bridge->f_FilledOn(0, 0.05f));
  EXPECT_FALSE(bridge->f_FilledOn(0, 0.5f));
  EXPECT_FALSE(bridge->f_FilledOn(1, 0.f)) << "only index 0 is a layer";
}

// A swipe made of one press and one far move, for several widths and directions: every point of
// the segment is covered (a thin soft brush reaches 255 only at dab centres, so 160 is the bar).
TEST_F(CanvasStroke, FastTwoPointSwipeLeavesNoGaps) {
  struct Case {
    float width;
    eng::Vec2 a, b;
  } cases[] = {
      {3, {15, 40}, {105, 170}}, {10, {20, 100}, {100, 100}}, {60, {60, 30}, {60, 170}},
      {8, {100, 20}, {20, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    bridge->f_RestartPaint(png(nail), static_cast<int>(texture->handle()));
    bridge->f_SetStrokeWidth(c.width);
    down(c.a.x, c.a.y);
    drag(c.b.x, c.b.y);
    up(c.b.x, c.b.y);
    const nailcanvas::Layer& paint = canvas().layer(CanvasLayer::Paint);
    const float len = (c.b - c.a).length();
    for (float t = 0; t <= len; t += 0.5f) {
      const eng::Vec2 p = c.a + (c.b - c.a) * (t / len);
      const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      ASSERT_GE(paint.row(y)[x * 4 + 3], 160) << "gap at " << x << "," << y;
    }
  }
}

TEST_F(CanvasStroke, SmoothedStrokePassesThroughEveryTouch) {
  const std::vector<eng::Vec2> pts = {{20, 40}, {90, 60}, {30, 110}, {95, 160}};
  down(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) drag(pts[i].x, pts[i].y);
  up(pts.back().x, pts.back().y);
  const nailcanvas::Layer& paint = canvas().layer(CanvasLayer::Paint);
  // The curve bends through midpoints; with a 20-pixel brush each touch point is still painted.
  for (const eng::Vec2& p : pts) EXPECT_GT(paint.row(int(p.y))[int(p.x) * 4 + 3], 200) << p.x << "," << p.y;
}

// The centripetal Catmull-Rom point at parameter t of the stretch from b to c (a before, d after),
// one point at a time as the curve is defined.
eng::Vec2 curve_point(eng::Vec2 p0, eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3, float t0, float t1, float t2, float t3,
                      float t) {
  const eng::Vec2 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  const eng::Vec2 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  const eng::Vec2 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  const eng::Vec2 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  const eng::Vec2 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// The same point as the stroke works it out: each division by a knot interval a multiplication by
// that interval's reciprocal, and t a multiple of the stretch's step.
eng::Vec2 stroke_point(eng::Vec2 p0, eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3, float t0, float t1, float t2,
                       float t3, int k, int n) {
  const float t = t1 + (t2 - t1) / static_cast<float>(n) * static_cast<float>(k);
  const float r10 = 1 / (t1 - t0), r21 = 1 / (t2 - t1), r32 = 1 / (t3 - t2), r20 = 1 / (t2 - t0), r31 = 1 / (t3 - t1);
  const eng::Vec2 a1 = p0 * ((t1 - t) * r10) + p1 * ((t - t0) * r10);
  const eng::Vec2 a2 = p1 * ((t2 - t) * r21) + p2 * ((t - t1) * r21);
  const eng::Vec2 a3 = p2 * ((t3 - t) * r32) + p3 * ((t - t2) * r32);
  const eng::Vec2 b1 = a1 * ((t2 - t) * r20) + a2 * ((t - t0) * r20);
  const eng::Vec2 b2 = a2 * ((t3 - t) * r31) + a3 * ((t - t1) * r31);
  return b1 * ((t2 - t) * r21) + b2 * ((t - t1) * r21);
}

// Every piece of a stroke is exactly (to the bit) the point the stroke's own sum gives, one at a
// time, for stretches cut into one piece, a few, and many (the pieces are worked out several at a
// time); and within a thousandth of a pixel of the curve as defined with divisions.
TEST(CanvasStrokePath, PiecesLieExactlyOnTheCurve) {
  const std::vector<std::vector<eng::Vec2>> strokes = {
      {{10, 10}, {11, 10.5f}, {12.5f, 10}, {13, 12}},                 // stretches of one or two pieces
      {{20, 40}, {27, 41}, {33, 47}, {38, 52}, {40, 60}},             // a few pieces each
      {{5, 5}, {200, 30}, {60, 300}, {310, 280}, {0.5f, 0.25f}},      // hundreds of pieces
      {{100, 100}, {100.02f, 100}, {140, 130}, {141, 170}, {90, 171}}, // a held finger, then moves
  };
  auto knot = [](eng::Vec2 a, eng::Vec2 b) { return std::max(std::sqrt((b - a).length()), 1e-3f); };
  auto mirror = [](eng::Vec2 p, eng::Vec2 about) { return about * 2.f - p; };
  for (const auto& touches : strokes) {
    nailcanvas::StrokePath path;
    path.begin(touches[0]);
    std::vector<eng::Vec2> got;
    auto take = [&] {
      const auto& p = path.pieces();
      // Each call's polyline starts where the last one ended.
      got.insert(got.end(), p.begin() + (got.empty() || p.empty() ? 0 : 1), p.end());
    };
    for (size_t i = 1; i + 1 < touches.size(); ++i) path.add(touches[i]), take();
    path.finish(touches.back());
    take();
    // The same curve, point by point: touches closer than 0.05 count once, the ends mirrored.
    std::vector<eng::Vec2> t;
    for (eng::Vec2 p : touches)
      if (t.empty() || (p - t.back()).length() >= 0.05f) t.push_back(p);
    std::vector<eng::Vec2> want{t[0]};
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      const eng::Vec2 p1 = t[i], p2 = t[i + 1];
      const eng::Vec2 p0 = i > 0 ? t[i - 1] : mirror(p2, p1), p3 = i + 2 < t.size() ? t[i + 2] : mirror(p1, p2);
      const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
      const int n = std::clamp(static_cast<int>(std::ceil((p2 - p1).length() * 1.25f / 2.f)), 1, 4096);
      for (int k = 1; k < n; ++k) {
        want.push_back(stroke_point(p0, p1, p2, p3, t0, t1, t2, t3, k, n));
        const eng::Vec2 exact = curve_point(p0, p1, p2, p3, t0, t1, t2, t3, t1 + (t2 - t1) * static_cast<float>(k) / n);
        EXPECT_LT((want.back() - exact).length(), 1e-3f) << k << " of " << n;
      }
      want.push_back(p2);
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].x, want[i].x) << i;
      ASSERT_EQ(got[i].y, want[i].y) << i;
    }
  }
}

TEST_F(CanvasStroke, EraserRestoresTheStartingPictureExactly) {
  bridge->f_FillColor(0);
  stroke({{10, 30}, {110, 170}});
  bridge->f_SetEraser();
  bridge->f_SetStrokeWidth(80);
  for (float y = -20; y <= 220; y += 20) stroke({{-30, y}, {150, y}});
  EXPECT_EQ(shown().rgba, nail.rgba);
  EXPECT_FALSE(bridge->f_FilledOn(0, 0.f));
  // setColor brings painting back.
  bridge->f_SetColor(current, false);
  bridge->f_SetStrokeWidth(20);
  stroke({{60, 60}, {60, 140}});
  EXPECT_EQ(px(shown(), 60, 100), kBlue);
}

TEST_F(CanvasStroke, EraserTakesOnlyPaintNotOrnaments) {
  bridge->f_SetOrnament(png(solid(10, 10, {255, 255, 255, 255})), false);
  const Bytes before = shown().rgba;
  stroke({{20, 100}, {100, 100}});
  bridge->f_SetEraser();
  bridge->f_SetStrokeWidth(80);
  stroke({{20, 100}, {100, 100}});
  EXPECT_EQ(shown().rgba, before);
}

TEST_F(CanvasStroke, GlitterPutsStarsAlongTheStrokeOnly) {
  bridge->f_SetColor(current, true);
  const eng::Vec2 a{10, 100}, b{110, 100};
  // A slow stroke (many touches) and a fast one (two).
  for (int touches : {30, 2}) {
    SCOPED_TRACE(touches);
    bridge->f_RestartPaint(png(nail), static_cast<int>(texture->handle()));
    down(a.x, a.y);
    for (int i = 1; i < touches; ++i) drag(a.x + (b.x - a.x) * i / (touches - 1), a.y);
    up(b.x, b.y);
    std::set<int> columns;
    for (auto [x, y] : changed(shown(), nail))
      if (yellow(px(shown(), x, y))) {
        ASSERT_LT(distance_to_segment({x + 0.5f, y + 0.5f}, a, b), 20.f) << x << "," << y;
        columns.insert(x);
      }
    // Stars come every 1.5 widths or so: separate sparkles all along the stroke, not one clump.
    int sparkles = 0, last = -100;
    for (int x : columns) sparkles += x - last > 4, last = x;
    EXPECT_GE(sparkles, 3);
    ASSERT_FALSE(columns.empty());
    EXPECT_LT(*columns.begin(), 55);
    EXPECT_GE(*columns.rbegin(), 55);
  }
  bridge->f_SetColor(current, false);
  bridge->f_RestartPaint(png(nail), static_cast<int>(texture->handle()));
  stroke({a, b});
  for (auto [x, y] : changed(shown(), nail)) ASSERT_FALSE(yellow(px(shown(), x, y))) << "star without glitter";
}

// Held still for many frames, the spray's dots spread evenly over its disc: as many in each
// eighth of a turn and in each of four rings of equal area, none beyond the rim.
TEST_F(CanvasStroke, SprayDotsSpreadEvenlyOverTheDisc) {
  bridge->f_SetMask(true);  // an 80-pixel circle
  bridge->f_SetStrokeWidth(10);
  std::vector<CanvasMark> log;
  canvas().set_mark_log(&log);
  const eng::Vec2 c{60, 100};
  down(c.x, c.y);
  for (int frame = 0; frame < 600; ++frame) drag(c.x, c.y);
  up(c.x, c.y);
  canvas().set_mark_log(nullptr);
  ASSERT_GT(log.size(), 3000u);
  const float radius = 40;
  int octant[8] = {}, ring[4] = {};
  for (const CanvasMark& m : log) {
    ASSERT_NE(m.stamp, nullptr);
    // The dab's corner is its centre less half its size, rounded to a pixel: within half a pixel.
    const eng::Vec2 d = eng::Vec2{m.x + m.stamp->width * 0.5f, m.y + m.stamp->height * 0.5f} - c;
    const float r = d.length();
    ASSERT_LE(r, radius + 1) << "dot outside the circle at " << d.x << "," << d.y;
    if (r < 2) continue;  // too near the middle to have a turn once rounded
    const float turn = std::atan2(d.y, d.x) / (2 * std::numbers::pi_v<float>) + 0.5f;  // 0..1
    ++octant[std::clamp(static_cast<int>(turn * 8), 0, 7)];
    ++ring[std::clamp(static_cast<int>(r * r / (radius * radius) * 4), 0, 3)];
  }
  const int counted = std::accumulate(std::begin(ring), std::end(ring), 0);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(octant[i] / static_cast<float>(counted), 1 / 8.f, 0.025f) << "eighth " << i;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ring[i] / static_cast<float>(counted), 1 / 4.f, 0.035f) << "ring " << i;
}

TEST_F(CanvasStroke, SprayScattersSparseDotsInsideItsCircle) {
  bridge->f_SetMask(true);
  bridge->f_SetStrokeWidth(10);
  const eng::Vec2 c{60, 100};
  auto coverage = [&] {
    const nailcanvas::Layer& paint = canvas().layer(CanvasLayer::Paint);
    int covered = 0, disc = 0;
    for (int y = 0; y < paint.height; ++y)
      for (int x = 0; x < paint.width; ++x) {
        const float d = (eng::Vec2{x + 0.5f, y + 0.5f} - c).length();
        const uint8_t a = paint.row(y)[x * 4 + 3];
        EXPECT_TRUE(a == 0 || d <= 40 + 6) << "spray outside its circle at " << x << "," << y;
        disc += d <= 40;
        covered += d <= 40 && a > 0;
      }
    return static_cast<float>(covered) / disc;
  };
  down(c.x, c.y);
  const float once = coverage();
  EXPECT_GT(once, 0.02f);
  EXPECT_LT(once, 0.3f);
  for (int frame = 0; frame < 10; ++frame) drag(c.x, c.y);  // held still: it keeps spraying
  up(c.x, c.y);
  const float held = coverage();
  EXPECT_GT(held, once * 1.5f);
  EXPECT_LT(held, 0.9f) << "spray should stay dotted, not a solid disc";
  // Off again: the brush paints a solid dab.
  bridge->f_SetMask(false);
  bridge->f_SetStrokeWidth(20);
  stroke({{60, 30}, {60, 31}});
  EXPECT_EQ(canvas().layer(CanvasLayer::Paint).row(30)[60 * 4 + 3], 255);
}

TEST_F(CanvasStroke, PatternBrushStampsTintedCopiesUntilSetColor) {
  // A white dot in a transparent frame: the stamps along a stroke stay separate.
  eng::Image dot = eng::Image::make(20, 20);
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 14; ++x) std::fill_n(dot.at(x, y), 4, 255);
  bridge->f_SetObstraction(png(dot), 20);
  stroke({{10, 100}, {110, 100}});
  int runs = 0;
  bool in = false;
  for (int x = 0; x < nail.width; ++x) {
    const Rgba p = px(shown(), x, 100);
    const bool painted = p != px(nail, x, 100);
    if (painted && x > 12 && x < 108) {
      EXPECT_EQ(p, kBlue) << "stamp not tinted at " << x;
    }
    runs += painted && !in;
    in = painted;
  }
  EXPECT_GE(runs, 5) << "about one stamp every 20 pixels over 100";
  EXPECT_EQ(px(shown(), 60, 80), px(nail, 60, 80)) << "nothing outside the stamps' row";
  // Back to the brush: a continuous line.
  bridge->f_SetColor(current, false);
  stroke({{10, 40}, {110, 40}});
  for (int x = 25; x < 95; ++x) ASSERT_EQ(px(shown(), x, 40), kBlue) << x;
}

TEST_F(CanvasStroke, OnlyTheChangedRectangleIsWrittenAndMarked) {
  texture->clear_dirty();
  texture->pixels().rgba.assign(texture->pixels().rgba.size(), 0);  // anything not written stays 0
  down(60, 100);
  const eng::RectI r = texture->dirty_rect();
  EXPECT_FALSE(r.empty());
  EXPECT_LE(r.w, 24);
  EXPECT_LE(r.h, 24);
  // Inside the rectangle a pixel is written with the picture's bytes or left alone (the rows the
  // dab did not reach); nothing outside it is written.
  for (int y = 0; y < nail.height; ++y)
    for (int x = 0; x < nail.width; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (inside && px(shown(), x, y) != (Rgba{0, 0, 0, 0})) {
        ASSERT_EQ(px(shown(), x, y), px(canvas().picture(), x, y)) << x << "," << y;
      } else if (!inside) {
        ASSERT_EQ(px(shown(), x, y), (Rgba{0, 0, 0, 0})) << "written outside the rectangle " << x << "," << y;
      }
    }
  // Every painted pixel of the canvas lies inside the marked rectangle and is written.
  const auto painted = changed(canvas().picture(), nail);
  EXPECT_FALSE(painted.empty());
  for (auto [x, y] : painted) {
    EXPECT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) << x << "," << y;
    EXPECT_EQ(px(shown(), x, y), px(canvas().picture(), x, y)) << x << "," << y;
  }
}

TEST_F(CanvasStroke, TextureKeepsThePaintingAfterTheCanvasIsDropped) {
  stroke({{20, 50}, {100, 150}});
  const Bytes painted = shown().rgba;
  ASSERT_NE(painted, nail.rgba);
  bridge.reset();
  EXPECT_EQ(shown().rgba, painted);
}

TEST_F(CanvasStroke, DrawingGoesOnWhenTheTextureIsGone) {
  const uint32_t handle = texture->handle();
  texture.reset();
  ASSERT_EQ(eng::Texture::find(handle), nullptr);
  stroke({{20, 50}, {100, 150}});
  bridge->f_SetOrnament(png(star_picture()), true);
  EXPECT_NE(canvas().picture().rgba, nail.rgba);
}

// A touch at a wild point (a broken device, a scale near zero) must neither hang the frame walking
// a path of millions of dabs nor throw paint about; one that is not a number is dropped.
TEST_F(CanvasStroke, WildTouchesEndQuicklyAndNotFiniteOnesAreDropped) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const eng::Vec2 centre = screen(60, 100);
  bridge->f_TouchDown(nan, centre.y);
  bridge->f_TouchDragg(inf, centre.y);
  EXPECT_EQ(shown().rgba, nail.rgba) << "a stroke that never had a real point paints nothing";
  bridge->f_TouchUp(centre.x, centre.y);

  // From a billion pixels off to the left, across the nail's middle row.
  bridge->f_TouchDown(-1e9f, centre.y);
  bridge->f_TouchDragg(centre.x, centre.y);
  bridge->f_TouchDragg(nan, nan);  // dropped; the stroke goes on
  bridge->f_TouchUp(centre.x + 40, centre.y);
  EXPECT_EQ(px(shown(), 60, 100), kBlue);
  EXPECT_EQ(px(shown(), 100, 100), kBlue);
  EXPECT_EQ(px(shown(), 60, 60), px(nail, 60, 60)) << "the clamped path still runs along its row";
  EXPECT_EQ(px(shown(), 0, 0), px(nail, 0, 0));
}

TEST_F(CanvasStroke, UndecodablePicturesChangeNothingAndAreLogged) {
  stroke({{20, 100}, {100, 100}});
  const Bytes before = shown().rgba;
  const Bytes junk = {1, 2, 3, 4, 5};
  bridge->f_SetOrnament(junk, false);
  bridge->f_SetNakleici(junk, kX, kY);
  bridge->f_SetObstraction(junk, 60);
  stroke({{20, 140}, {100, 140}});  // still the brush: the pattern was refused
  for (const char* prefix : {"canvas: setOrnament: ", "canvas: setNakleici: ", "canvas: setObstraction: "}) {
    bool logged = false;
    for (const auto& l : eng::log_lines()) logged |= l.rfind(prefix, 0) == 0;
    EXPECT_TRUE(logged) << prefix;
  }
  EXPECT_EQ(canvas().layer(CanvasLayer::Sticker).used, false);
  for (int x = 20; x < 100; ++x) ASSERT_EQ(px(shown(), x, 140), kBlue) << x;
}

// Seeded mixes of every call in random order, with touches and pictures on and off the nail
// and odd widths: whatever the mix, the texture shows the canvas's picture, the nail keeps its
// outline (alpha) and nothing shows where it is transparent. Under the sanitizers this is also
// the sweep for out-of-bounds writes at the canvas's edges.
TEST_F(CanvasStroke, RandomCallMixesKeepTheOutlineAndTheTextureInStep) {
  const Bytes pics[] = {png(star_picture(7)), png(star_picture(40)), png(solid(3, 90, {200, 40, 90, 255})),
                        png(solid(90, 3, {20, 140, 90, 128})), png(solid(5, 5, {0, 0, 0, 0}))};
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    auto pick = [&](int n) { return static_cast<int>(g() % static_cast<uint32_t>(n)); };
    auto any = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(g); };
    bridge->f_RestartPaint(png(nail), static_cast<int>(texture->handle()));
    canvas().set_seed(seed);
    for (int call = 0; call < 120; ++call) {
      const eng::Vec2 at = screen(any(-80, 200), any(-80, 280));
      const Bytes& pic = pics[pick(5)];
      switch (pick(12)) {
        case 0: bridge->f_TouchDown(at.x, at.y); break;
        case 1: case 2: case 3: bridge->f_TouchDragg(at.x, at.y); break;
        case 4: bridge->f_TouchUp(at.x, at.y); break;
        case 5: bridge->f_SetColor(eng::Color(any(0, 1), any(0, 1), any(0, 1), any(0, 1)), pick(2)); break;
        case 6: pick(2) ? bridge->f_SetEraser() : bridge->f_SetMask(pick(2)); break;
        case 7: bridge->f_SetStrokeWidth(any(-5, 450)); break;
        case 8: bridge->f_SetObstraction(pic, any(-5, 450)); break;
        case 9: pick(2) ? bridge->f_SetOrnament(pic, pick(2)) : bridge->f_SetOrnamentNext(pic, pick(2)); break;
        case 10: bridge->f_SetNakleici(pic, kX + pick(300) - 100, kY + pick(400) - 200); break;
        case 11: pick(2) ? bridge->f_FillColor(0) : bridge->f_SetImage(pic, kX + pick(300) - 100, kY + pick(400) - 200); break;
      }
    }
    ASSERT_EQ(shown().rgba, canvas().picture().rgba);
    for (int y = 0; y < nail.height; ++y)
      for (int x = 0; x < nail.width; ++x) {
        ASSERT_EQ(shown().at(x, y)[3], nail.at(x, y)[3]) << x << "," << y;
        if (nail.at(x, y)[3] == 0) {
          ASSERT_EQ(px(shown(), x, y), px(nail, x, y)) << x << "," << y;
        }
      }
  }
}

// ---- ornaments ---------------------------------------------------------------------------------

using CanvasOrnament = CanvasFixture;

TEST_F(CanvasOrnament, StencilCoversTheNailKeepingAspectTintedOrInItsOwnColours) {
  // A 2:1 stencil, left half red and right half green: covering a 120 x 200 nail keeps 2:1, so
  // only its middle shows and the red/green border falls on the nail's middle column.
  eng::Image st = eng::Image::make(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = st.at(x, y);
      p[0] = x < 20 ? 255 : 0, p[1] = x < 20 ? 0 : 255, p[2] = 0, p[3] = 255;
    }
  bridge->f_SetOrnament(png(st), false);
  for (int y = 0; y < nail.height; ++y)
    for (int x = 0; x < nail.width; ++x) {
      if (nail.at(x, y)[3] != 255) {
        if (nail.at(x, y)[3] == 0) {
          ASSERT_EQ(px(shown(), x, y), px(nail, x, y));
        }
        continue;
      }
      const Rgba p = px(shown(), x, y);
      // Enlarging blurs the border over about one stencil pixel (9.6 canvas pixels).
      if (x < 50) {
        ASSERT_EQ(p, (Rgba{255, 0, 0, 255})) << x << "," << y;
      }
      if (x >= 70) {
        ASSERT_EQ(p, (Rgba{0, 255, 0, 255})) << x << "," << y;
      }
    }
  // Tinted: the stencil's alpha in the chosen colour, whatever its own colours.
  bridge->f_SetOrnamentColor(eng::Color(1, 1, 0, 1));
  EXPECT_EQ(px(shown(), 30, 100), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(px(shown(), 90, 100), (Rgba{255, 255, 0, 255}));
}

// Two stencils, paint and a sticker; a blank stencil on one ornament layer empties that layer and
// leaves every other layer as it was.
TEST_F(CanvasOrnament, BlankStencilEmptiesItsLayerAndOnlyIt) {
  const Bytes ring = png(solid(16, 16, {255, 0, 0, 255}));
  const Bytes dots = png(star_picture(16));
  const Bytes blank = png(solid(16, 16, {0, 0, 0, 0}));
  struct Case {
    const char* name;
    CanvasLayer emptied, kept;
    std::function<void(DrawPlagin&)> clear;
  } cases[] = {
      {"first", CanvasLayer::Ornament1, CanvasLayer::Ornament2, [&](DrawPlagin& b) { b.f_SetOrnament(blank, true); }},
      {"second", CanvasLayer::Ornament2, CanvasLayer::Ornament1,
       [&](DrawPlagin& b) { b.f_SetOrnamentNext(blank, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge->f_RestartPaint(png(nail), static_cast<int>(texture->handle()));
    stroke({{20, 100}, {100, 100}});
    bridge->f_SetNakleici(png(solid(10, 10, {0, 200, 0, 255})), kX + 55, kY);
    bridge->f_SetOrnament(ring, true);
    bridge->f_SetOrnamentNext(dots, false);
    const nailcanvas::Layer& gone = canvas().layer(c.emptied);
    ASSERT_TRUE(std::any_of(gone.px.begin(), gone.px.end(), [](uint8_t v) { return v != 0; }));
    const Bytes kept = canvas().layer(c.kept).px, paint = canvas().layer(CanvasLayer::Paint).px,
                sticker = canvas().layer(CanvasLayer::Sticker).px;
    c.clear(*bridge);
    EXPECT_TRUE(std::all_of(gone.px.begin(), gone.px.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(canvas().layer(c.kept).px, kept);
    EXPECT_EQ(canvas().layer(CanvasLayer::Paint).px, paint);
    EXPECT_EQ(canvas().layer(CanvasLayer::Sticker).px, sticker);
  }
  // With both cleared the picture is the paint and sticker alone.
  bridge->f_SetOrnament(blank, false);
  EXPECT_EQ(px(shown(), 30, 100), kBlue);
  EXPECT_EQ(px(shown(), 30, 60), px(nail, 30, 60));
}

TEST_F(CanvasOrnament, ColourGoesToTheLayerSetLast) {
  const Bytes full = png(solid(8, 8, {255, 255, 255, 255}));
  const Bytes top_half = [] {
    eng::Image im = eng::Image::make(8, 8);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) std::fill_n(im.at(x, y), 4, 255);
    return png(im);
  }();
  bridge->f_SetOrnament(full, false);
  bridge->f_SetOrnamentNext(top_half, false);
  bridge->f_SetOrnamentColor(eng::Color(1, 0, 0, 1));  // the second layer's (top half) colour
  EXPECT_EQ(px(shown(), 60, 50), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(px(shown(), 60, 150), (Rgba{255, 255, 255, 255})) << "first layer keeps its own colours";
  bridge->f_SetOrnament(full, false);
  bridge->f_SetOrnamentColor(eng::Color(0, 0, 1, 1));
  EXPECT_EQ(px(shown(), 60, 150), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(px(shown(), 60, 50), (Rgba{255, 0, 0, 255})) << "the second layer is still on top";
}

// ---- stickers and images ------------------------------------------------------------------------

using CanvasSticker = CanvasFixture;

// Bounding box of pixels showing colour c.
eng::RectI where(const eng::Image& im, Rgba c) {
  int x0 = im.width, y0 = im.height, x1 = -1, y1 = -1;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (px(im, x, y) == c) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  return x1 < 0 ? eng::RectI{} : eng::RectI{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(CanvasSticker, StickerSitsByItsLeftEdgeAndCentreAndASecondReplacesIt) {
  const Rgba green{0, 200, 0, 255}, red{220, 0, 0, 255};
  // Left edge 20 pixels into the canvas, centre 30 reference pixels above the canvas's centre.
  bridge->f_SetNakleici(png(solid(24, 16, green)), kX + 20, kY + 30);
  const eng::RectI first = where(shown(), green);
  EXPECT_EQ(first.x, 20);
  EXPECT_EQ(first.w, 24);
  EXPECT_EQ(first.y, 100 - 30 - 8);
  EXPECT_EQ(first.h, 16);

  bridge->f_SetNakleici(png(solid(10, 10, red)), kX + 70, kY - 40);
  EXPECT_TRUE(where(shown(), green).empty()) << "the first sticker is gone";
  EXPECT_EQ(where(shown(), red).x, 70);
  for (int y = first.y; y < first.y + first.h; ++y)
    for (int x = first.x; x < first.x + first.w; ++x) ASSERT_EQ(px(shown(), x, y), px(nail, x, y));

  bridge->f_SetNakleiciClear(png(solid(4, 4, {0, 0, 0, 0})));
  EXPECT_EQ(shown().rgba, nail.rgba);
}

TEST_F(CanvasSticker, StickerLiesOnTopOfPaintAndOrnaments) {
  bridge->f_FillColor(0);
  bridge->f_SetOrnament(png(solid(8, 8, {255, 255, 255, 255})), false);
  bridge->f_SetNakleici(png(solid(10, 10, {0, 200, 0, 255})), kX + 50, kY);
  EXPECT_EQ(px(shown(), 55, 100), (Rgba{0, 200, 0, 255}));
  EXPECT_EQ(px(shown(), 30, 100), (Rgba{255, 255, 255, 255}));
}

TEST_F(CanvasSticker, PicturesPlacedFarOffLandNowhere) {
  const Bytes pic = png(solid(10, 10, {0, 200, 0, 255}));
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  for (auto [x, y] : {std::pair{lo, lo}, {hi, hi}, {hi, lo}, {lo, hi}, {kX + 500, kY}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    bridge->f_SetNakleici(pic, x, y);
    bridge->f_SetImage(pic, x, y);
    EXPECT_EQ(shown().rgba, nail.rgba);
    EXPECT_FALSE(canvas().layer(CanvasLayer::Sticker).used);
  }
}

TEST_F(CanvasSticker, SetImageStampsOntoThePaintWhereTheEraserCanTakeIt) {
  bridge->f_SetImage(png(solid(10, 10, {0, 200, 0, 255})), kX + 50, kY);
  EXPECT_EQ(where(shown(), {0, 200, 0, 255}).x, 50);
  EXPECT_GT(canvas().layer(CanvasLayer::Paint).row(100)[55 * 4 + 3], 0);
  EXPECT_TRUE(std::all_of(canvas().layer(CanvasLayer::Sticker).px.begin(),
                          canvas().layer(CanvasLayer::Sticker).px.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(CanvasSticker, RestartPaintTakesANewPictureAndTarget) {
  stroke({{20, 100}, {100, 100}});
  bridge->f_SetNakleici(png(solid(10, 10, {0, 200, 0, 255})), kX + 50, kY);
  const eng::Image other = solid(60, 60, {10, 20, 30, 255});
  auto second = eng::Texture::create(60, 60);
  const Bytes old_texture = shown().rgba;
  bridge->f_RestartPaint(png(other), static_cast<int>(second->handle()));
  EXPECT_EQ(second->pixels().rgba, other.rgba);
  EXPECT_EQ(shown().rgba, old_texture) << "the first texture keeps its painting";
  EXPECT_EQ(canvas().width(), 60);
}

}  // namespace
}  // namespace canvas_test
