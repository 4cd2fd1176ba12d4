// Colliders and 2D queries: layer masks, 3D press areas kept out of 2D queries, transforms with
// rotated and scaled parents, rays with a direction, and polygons traced from a nail sprite.
#include <cmath>

#include "engine/physics/outline.h"
#include "engine/render/sprite_renderer.h"
#include "scene_fixture.h"

using namespace eng;
using input_test::Stage;

TEST_F(Stage, LayerMaskSelectsLayersByBit) {
  GameObject* near0 = box("near", {0, 0, -1});
  near0->tag = "Panel";
  GameObject* nail = box("nail", {0, 0, 0});
  nail->tag = "Nail";
  nail->layer = 8;

  const struct {
    uint32_t mask;
    GameObject* want;
  } cases[] = {{physics2d::kAllLayers, near0}, {256, nail}, {1, near0}, {1u << 3, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    const Hit2D hit = physics2d::raycast({0.05f, 0.05f}, {0, 0}, 1.f, c.mask);
    EXPECT_EQ(hit.object, c.want) << "mask " << c.mask;
    EXPECT_EQ(static_cast<bool>(hit), c.want != nullptr);
  }
  const Hit2D hit = physics2d::raycast({0, 0}, {0, 0}, 1.f, 256);
  EXPECT_EQ(hit.tag, "Nail");
  EXPECT_EQ(hit.layer, 8);

  const auto all = physics2d::overlap_point_all({0, 0});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].object, near0);
  EXPECT_EQ(all[1].object, nail);
  EXPECT_TRUE(physics2d::overlap_point_all({0, 0}, 1u << 3).empty());
}

TEST_F(Stage, BoxPressAreaTakesPressesButNeverAnswersTwoDQueries) {
  GameObject* below = box("below", {0, 0, 0});
  GameObject* stone = world.create("stone");
  stone->transform.local_position = {0, 0, -2};
  stone->add<BoxPressArea3D>()->size = {0.3f, 0.3f, 0.3f};
  stone->add<input_test::Probe>(&journal, "stone");

  EXPECT_EQ(physics2d::raycast({0, 0}).object, below);
  EXPECT_EQ(physics2d::overlap_point_all({0, 0}).size(), 1u);
  below->get<BoxCollider2D>()->set_enabled(false);
  EXPECT_FALSE(physics2d::raycast({0, 0}));

  tap({0, 0, 0});
  EXPECT_EQ(journal, (std::vector<std::string>{"stone:press", "stone:release"}));

  // Copies of an inactive template take presses; the template does not.
  stone->set_active(false);
  GameObject* copy = world.instantiate(*stone);
  copy->set_active(true);
  copy->transform.local_position = {0.5f, 0, -2};
  for (auto [x, want] : {std::pair{0.5f, copy}, std::pair{0.f, static_cast<GameObject*>(nullptr)}}) {
    Input::inject_press(screen_at({x, 0, 0}));
    frame();
    EXPECT_EQ(Input::pressed_object(), want) << "press at x " << x;
    Input::inject_release(screen_at({x, 0, 0}));
    frame();
  }
}

TEST_F(Stage, CollidersFollowRotatedAndScaledParents) {
  // Parent at (0.2, 0.3) turned 90 degrees and stretched 2x along its own x; the child box spans
  // local x 0..0.5 and y -0.05..0.05, so in the world it stands upright: x 0.15..0.25, y 0.3..1.3.
  GameObject* parent = world.create("arm");
  parent->transform.local_position = {0.2f, 0.3f, 0};
  parent->transform.local_rotation = Quat::about_z_degrees(90);
  parent->transform.local_scale = {2, 1, 1};
  GameObject* finger = box("finger", {0.15f, 0, 0}, {0.5f, 0.1f}, parent);
  finger->get<BoxCollider2D>()->offset = {0.1f, 0};  // the box centre sits at local x 0.25

  const struct {
    Vec2 p;
    bool inside;
  } cases[] = {
      {{0.2f, 0.35f}, true},  {{0.2f, 1.25f}, true},  {{0.16f, 0.8f}, true},  {{0.24f, 0.8f}, true},
      {{0.2f, 0.25f}, false}, {{0.2f, 1.35f}, false}, {{0.13f, 0.8f}, false}, {{0.27f, 0.8f}, false},
      {{0.45f, 0.3f}, false},  // where the box would be without the turn
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physics2d::raycast(c.p).object == finger, c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(finger->get<BoxCollider2D>()->overlap_point(c.p), c.inside);
  }
  tap({0.2f, 1.2f, 0});
  tap({0.45f, 0.3f, 0});
  EXPECT_EQ(journal, (std::vector<std::string>{"finger:press", "finger:release"}));
}

TEST_F(Stage, RayWithDirectionMeetsTheFirstColliderWithinItsLength) {
  GameObject* first = box("first", {0, 0, 0}, {0.2f, 0.2f});  // x -0.1..0.1
  GameObject* second = box("second", {0.5f, 0, -3}, {0.2f, 0.2f});  // nearer the viewer, further along
  GameObject* tri = world.create("tri");
  tri->add<PolygonCollider2D>()->points = {{0, 1}, {0.2f, 1}, {0.1f, 1.2f}};

  const struct {
    Vec2 origin, dir;
    float length;
    GameObject* want;
    float distance;
  } cases[] = {
      {{-1, 0}, {1, 0}, INFINITY, first, 0.9f},
      {{-1, 0}, {5, 0}, INFINITY, first, 0.9f},  // the direction's length does not matter
      {{-1, 0}, {1, 0}, 0.85f, nullptr, 0},
      {{0, 0}, {1, 0}, INFINITY, first, 0},      // starting inside
      {{1, 0}, {-1, 0}, INFINITY, second, 0.4f},
      {{0.3f, 0}, {1, 0}, INFINITY, second, 0.1f},  // first is behind the origin
      {{0.3f, 0.5f}, {1, 0}, INFINITY, nullptr, 0},
      {{0.12f, 2}, {0, -1}, INFINITY, tri, 0.84f},
  };
  for (const auto& c : cases) {
    const Hit2D hit = physics2d::raycast(c.origin, c.dir, c.length);
    EXPECT_EQ(hit.object, c.want) << c.origin.x << "," << c.origin.y << " dir " << c.dir.x << "," << c.dir.y;
    if (hit) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
  }
}

TEST_F(Stage, EmptyBoxesAndPolygonsCoverNothing) {
  GameObject* go = box("flat", {0, 0, 0});
  auto* b = go->get<BoxCollider2D>();
  for (Vec2 size : {Vec2{0, 0}, Vec2{0, 1}, Vec2{-1, 1}}) {
    b->size = size;
    EXPECT_FALSE(physics2d::raycast({0, 0})) << size.x << "x" << size.y;
  }
  GameObject* poly = world.create("poly");
  poly->add<PolygonCollider2D>()->points = {{-1, -1}, {1, 1}};
  EXPECT_FALSE(physics2d::raycast({0, 0}));
  poly->transform.local_scale = {0, 1, 1};
  poly->get<PolygonCollider2D>()->points = {{-1, -1}, {1, -1}, {0, 1}};
  EXPECT_FALSE(physics2d::raycast({0, 0})) << "zero scale";
}

// ---- traced polygons ----

namespace {

// A nail: w x h pixels, a fully round tip at the top and base corners of radius 30. Signed
// distance in pixels from the outline (negative inside), x and y from the centre, y up.
float nail_distance(float x, float y, float w, float h) {
  const float r = y > 0 ? w * 0.5f : 30.f;
  const float qx = std::fabs(x) - (w * 0.5f - r), qy = std::fabs(y) - (h * 0.5f - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

constexpr int kNailW = 240, kNailH = 340;
const RectI kNailRect{40, 30, kNailW, kNailH};

// A 320 x 420 atlas: the nail antialiased over one pixel inside kNailRect, and an opaque block
// outside the rect that tracing must not see.
TexturePtr nail_atlas() {
  Image im = Image::make(320, 420);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) im.at(x, y)[3] = 255;
  for (int ry = 0; ry < kNailH; ++ry)
    for (int rx = 0; rx < kNailW; ++rx) {
      const float x = rx + 0.5f - kNailW * 0.5f, y = (kNailH - ry - 0.5f) - kNailH * 0.5f;
      const float a = std::clamp(0.5f - nail_distance(x, y, kNailW, kNailH), 0.f, 1.f);
      uint8_t* p = im.at(kNailRect.x + rx, kNailRect.y + ry);
      p[0] = 250, p[1] = 180, p[2] = 200, p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return Texture::from_image(std::move(im), "nail");
}

}  // namespace

TEST_F(Stage, TracedNailPolygonAnswersInsideAndOutsideNearItsEdge) {
  const TexturePtr atlas = nail_atlas();
  const Vec2 pivot{0.5f, 0.1f};
  const float ppu = 400;
  const struct {
    const char* what;
    bool flip_y;
    Vec3 scale;
    float degrees;
  } cases[] = {{"plain", false, {1, 1, 1}, 0}, {"turned and stretched", false, {1.5f, 0.8f, 1}, 25},
               {"flipped", true, {1, 1, 1}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    GameObject* go = w.create("Nail");
    go->tag = "Nail";
    go->layer = 8;
    go->transform.local_position = {0.1f, -0.2f, -5};
    go->transform.local_scale = c.scale;
    go->transform.local_rotation = Quat::about_z_degrees(c.degrees);
    auto* sr = go->add<SpriteRenderer>();
    sr->sprite = Sprite::create(atlas, kNailRect, pivot, ppu);
    sr->flip_y = c.flip_y;
    PolygonCollider2D* poly = PolygonCollider2D::add_traced(*go);
    ASSERT_NE(poly, nullptr);
    EXPECT_GE(poly->points.size(), 8u);
    EXPECT_LE(poly->points.size(), 80u);

    // Every point 2..6 px from the outline, on a 2 px grid, must fall on the right side.
    int checked = 0, wrong = 0;
    for (float y = -kNailH * 0.5f - 8; y <= kNailH * 0.5f + 8; y += 2)
      for (float x = -kNailW * 0.5f - 8; x <= kNailW * 0.5f + 8; x += 2) {
        const float d = nail_distance(x, y, kNailW, kNailH);
        if (std::fabs(d) < 2 || std::fabs(d) > 6) continue;
        Vec2 local{(x + kNailW * 0.5f - pivot.x * kNailW) / ppu, (y + kNailH * 0.5f - pivot.y * kNailH) / ppu};
        if (c.flip_y) local.y = -local.y;
        const Vec2 world_p = go->transform.transform_point({local.x, local.y, 0}).xy();
        const Hit2D hit = physics2d::raycast(world_p, {0, 0}, 1.f, 256);
        ++checked;
        if (static_cast<bool>(hit) != (d < 0)) ++wrong;
        if (hit) {
          EXPECT_EQ(hit.tag, "Nail");
        }
      }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0) << "of " << checked;
  }
}

TEST(Outline, TracesTheLargestIslandAndCoversItsHoles) {
  // A 60 x 40 frame with a 20 x 10 hole, and a 6 x 6 speck beside it.
  Image im = Image::make(100, 60);
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t a) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) im.at(x, y)[3] = a;
  };
  fill(10, 10, 70, 50, 255);
  fill(30, 25, 50, 35, 0);
  fill(85, 5, 91, 11, 255);
  const Outline o = trace_outline(im);
  EXPECT_EQ(o.islands, 2);
  ASSERT_GE(o.points.size(), 4u);
  EXPECT_GT(signed_area(o.points), 0) << "counter-clockwise";
  // The frame's outline in pixels, y up: x 10..70, y 10..50 (rows 10..49 from the top of 60).
  // The hole is covered; simplification may shave at most perimeter x tolerance (200 x 1 px).
  EXPECT_NEAR(signed_area(o.points), 60.f * 40.f, 200.f);
  for (const Vec2& p : o.points) {
    EXPECT_GE(p.x, 9.5f);
    EXPECT_LE(p.x, 70.5f);
  }

  // Below the threshold nothing is solid.
  fill(0, 0, 100, 60, 100);
  EXPECT_TRUE(trace_outline(im).points.empty());
  EXPECT_FALSE(trace_outline(im, OutlineOptions{100, 1}).points.empty());
}

TEST(Outline, SimplifiesAStaircaseToItsCorners) {
  // A rectangle traced from pixels has many collinear crossings; only its corners are needed.
  Image im = Image::make(50, 30);
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 45; ++x) im.at(x, y)[3] = 255;
  const Outline o = trace_outline(im, OutlineOptions{128, 0.25f});
  EXPECT_GT(o.traced_points, 100);
  EXPECT_LE(o.points.size(), 8u);  // four corners, each cut by one diagonal crossing
  EXPECT_NEAR(signed_area(o.points), 40.f * 20.f, 120 * 0.25f);
}

TEST_F(Stage, TracingAnObjectWithoutASpriteGivesAnEmptyPolygon) {
  GameObject* go = world.create("bare");
  PolygonCollider2D* poly = PolygonCollider2D::add_traced(*go);
  ASSERT_NE(poly, nullptr);
  EXPECT_TRUE(poly->points.empty());
  EXPECT_FALSE(physics2d::raycast(go->transform.position().xy()));
  EXPECT_TRUE(log_has("PolygonCollider2D: object 'bare' shows no sprite; its polygon is empty"));
}
