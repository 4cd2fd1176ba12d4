// UI pixels: images drawn over the world cameras at several screen shapes, tinted, clipped by
// their list's viewport, nine-sliced, and not drawn when hidden. Read back from the headless
// software renderer.
#include <memory>

#include "engine/platform/window.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/render/render_fixture.h"
#include "ui_fixture.h"

using namespace eng;
using eng::test::kBlue;
using eng::test::kGreen;
using eng::test::kRed;
using eng::test::kWhite;
using eng::test::Rgba;
using ui_test::kShapes;

namespace {

TexturePtr solid(int w, int h, Rgba c) { return eng::test::solid_texture(w, h, c); }

// A stage with a headless window and renderer, and the whole world painted red by a sprite.
struct DrawStage : ui_test::Stage {
  // The base sets the Screen size first, and the window takes the same size, so one screen pixel
  // is one pixel of the picture read back. If the window or renderer can't be made, renderer stays
  // null, which is why each test asserts it before drawing.
  DrawStage(int w, int h) : Stage(w, h) {
    Window::Def def;
    def.width = w;
    def.height = h;
    def.headless = true;
    window = Window::create(def);
    Renderer::Def rdef;
    rdef.smooth = false;
    if (window) renderer = Renderer::create(*window, rdef, &world);
    GameObject* bg = world.create("World");
    auto* sr = bg->add<SpriteRenderer>();
    // The 4-texel sprite at 4 pixels per unit is one unit wide. Sized mode stretches it over 100 x
    // 100 units, so red at a probe means that no UI was drawn there.
    sr->sprite = Sprite::from_texture(solid(4, 4, kRed), 4);
    sr->draw_mode = SpriteRenderer::DrawMode::Sized;
    sr->size = {100, 100};
  }
  // Runs a frame first, so changes made or presses injected since the last shot are in the
  // picture. A failed read is reported with EXPECT because ASSERT can't be used in a function that
  // returns a value.
  Image shot() {
    frame();
    Image im;
    EXPECT_TRUE(renderer->read_screen(im));
    return im;
  }
  // The colour at a canvas point (reference pixels).
  static Rgba at(const Image& im, const ui::Canvas& c, Vec2 p) {
    const Vec2 s = c.canvas_to_screen(p);
    // Screen y counts up from the bottom and image rows count down from the top, hence the flip.
    // On a 1080x1920 stage, (0, -450) is screen (540, 285), which is row 1919 - 285 = 1634.
    const int x = static_cast<int>(s.x), y = im.height - 1 - static_cast<int>(s.y);
    // A point exactly on the right or top edge maps one pixel past the image, so it is pulled back
    // inside.
    const uint8_t* px = im.at(std::clamp(x, 0, im.width - 1), std::clamp(y, 0, im.height - 1));
    return {px[0], px[1], px[2], px[3]};
  }
  // Declared before the renderer because members are destroyed in reverse order: the renderer goes
  // first, while the window it was created with, and the world in the base class, still exist.
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

::testing::AssertionResult near_rgba(Rgba got, Rgba want) {
  // Wraps the yes-or-no check so that a failure prints the colour found.
  if (eng::test::near_rgba(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << eng::test::str(got);
}

}  // namespace

TEST(UiDraw, ImagesDrawOverTheWorldWhereTheirRectsAreAtEveryScreenShape) {
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    DrawStage st(shape.width, shape.height);
    ASSERT_TRUE(st.renderer);
    // The canvas's width changes with the screen shape, so the corner probes are measured from its
    // right edge. The button covers right - 140 to right - 20 and y 500..620.
    const float right = st.canvas->size().x * 0.5f;
    // A panel near the bottom and a button in the top-right corner.
    GameObject* panel = ui::create_rect("Panel", st.canvas_go, {.position = {0, -450}, .size = {600, 200}});
    // The white sprite takes on the tint, since colours multiply: white times blue is blue.
    panel->add<ui::Image>(ui::ImageDef{.sprite = Sprite::from_texture(solid(8, 8, kWhite)), .color = {0, 0, 1, 1}});
    GameObject* corner = ui::create_rect(
        "Corner", st.canvas_go,
        {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .pivot = {1, 1}, .position = {-20, -20}, .size = {120, 120}});
    corner->add<ui::Image>(ui::ImageDef{.color = Color(0, 1, 0, 1)});  // no sprite: a plain rect
    const Image im = st.shot();
    // Probes near an edge stand 4 reference pixels off it. At the smallest scale, 0.5625, that is
    // still 2.25 screen pixels, so rounding to a pixel can't carry them across.
    const struct {
      const char* where;
      Vec2 p;
      Rgba want;
    } probes[] = {
        {"panel centre", {0, -450}, kBlue},
        {"panel, just inside its left end", {-296, -450}, kBlue},
        {"just left of the panel", {-304, -450}, kRed},
        {"just above the panel", {0, -346}, kRed},
        {"corner button", {right - 80, 560}, kGreen},
        {"between the button and the edge", {right - 10, 560}, kRed},
        {"screen centre", {0, 0}, kRed},
    };
    for (const auto& p : probes) EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, p.p), p.want)) << p.where;
  }
}

TEST(UiDraw, ListRowsShowOnlyInsideTheirViewport) {
  DrawStage st(1080, 1920);
  ASSERT_TRUE(st.renderer);
  GameObject* view = ui::create_rect("View", st.canvas_go, {.size = {400, 200}});
  auto* list = view->add<ui::ScrollList>();
  GameObject* row = ui::create_rect("Row", view, {.size = {1200, 160}});
  GameObject* item = ui::create_rect("Item", row, {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
  item->add<ui::Image>(ui::ImageDef{.color = Color(0, 1, 0, 1)});
  // The row covers the 400-wide view at all three positions but sticks out on different sides: x
  // -200..1000 at 0, -600..600 at 0.5 and -1000..200 at 1. So the right probe tests the clipping
  // at 0, the left one at 1 and both at 0.5. The row is 160 high in a 200-high view, which leaves
  // y 80..100 bare.
  for (float pos : {0.f, 0.5f, 1.f}) {
    SCOPED_TRACE(pos);
    list->set_position(pos);
    const Image im = st.shot();
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {-196, 0}), kGreen));
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {196, 0}), kGreen));
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {-204, 0}), kRed)) << "row outside the view, left";
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {204, 0}), kRed)) << "row outside the view, right";
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {0, 90}), kRed)) << "above the row, inside the view";
  }
}

TEST(UiDraw, TintHideAndSliceChangeWhatIsDrawn) {
  // An 8 x 8 sprite: a 2-texel white frame round a blue centre, sliced with 10 reference pixels
  // per texel (20-pixel borders) onto a 300 x 200 rect.
  Image px = Image::make(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Texels 0, 1, 6 and 7 on either axis are frame, leaving a 4 x 4 blue centre.
      const bool frame = x < 2 || y < 2 || x >= 6 || y >= 6;
      const Rgba c = frame ? kWhite : kBlue;
      for (int i = 0; i < 4; ++i) px.at(x, y)[i] = static_cast<uint8_t>(c[i]);
    }
  const SpritePtr framed = Sprite::from_texture(Texture::from_image(std::move(px)));
  framed->border[0] = framed->border[1] = framed->border[2] = framed->border[3] = 2;
  // The rect's left edge is 150 from its centre. Sliced, the border is 2 * 10 = 20 wide, so -135
  // is white and -125 blue. Whole, each texel is 300 / 8 = 37.5 wide and the border 75, so -125 is
  // white. With the aspect kept, the sprite covers -100..100: -95 is on its border and -105 shows
  // the world. Half blue over red mixes to about (127, 0, 128).
  const struct {
    const char* name;
    ui::ImageDef def;
    bool shown;
    Vec2 probe;  // from the rect's centre
    Rgba want;
  } cases[] = {
      {"sliced: the centre stretches", {.sprite = framed, .sliced = true, .border_scale = 10}, true, {0, 0}, kBlue},
      {"sliced: the left border stays 20 wide", {.sprite = framed, .sliced = true, .border_scale = 10}, true, {-135, 0}, kWhite},
      {"sliced: just past the left border", {.sprite = framed, .sliced = true, .border_scale = 10}, true, {-125, 0}, kBlue},
      {"whole: the border stretches with the rect", {.sprite = framed}, true, {-125, 0}, kWhite},
      {"tinted green", {.sprite = framed, .color = Color(0, 1, 0, 1)}, true, {-140, 90}, kGreen},
      {"half transparent over red", {.color = Color(0, 0, 1, 0.5f)}, true, {0, 0}, {127, 0, 128, 255}},
      {"switched off", {.sprite = framed}, false, {0, 0}, kRed},
      {"aspect kept: the square sprite fits 200 x 200 in the middle", {.sprite = framed, .preserve_aspect = true},
       true, {-95, 0}, kWhite},
      {"aspect kept: beside the fitted square", {.sprite = framed, .preserve_aspect = true}, true, {-105, 0}, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawStage st(1080, 1920);
    ASSERT_TRUE(st.renderer);
    GameObject* go = ui::create_rect("Framed", st.canvas_go, {.position = {0, 200}, .size = {300, 200}});
    go->add<ui::Image>(c.def)->set_enabled(c.shown);
    const Image im = st.shot();
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, Vec2{0, 200} + c.probe), c.want));
  }
}

TEST(UiDraw, AHeldButtonShowsItsPressedTint) {
  DrawStage st(1080, 1920);
  ASSERT_TRUE(st.renderer);
  GameObject* go = ui::create_rect("Button", st.canvas_go, {.size = {300, 200}});
  go->add<ui::Image>();
  go->add<ui::Button>(ui::ButtonDef{.pressed_tint = Color(0.5f, 1, 1, 1)});
  // A child of the button with an image of its own, there to show that the pressed tint reaches
  // pictures on the button as well as its own image.
  GameObject* picture = ui::create_rect("Picture", go, {.position = {100, 0}, .size = {60, 60}});
  picture->add<ui::Image>(ui::ImageDef{.color = Color(1, 1, 0, 1)});
  const auto look = [&](Rgba frame, Rgba pic) {
    const Image im = st.shot();
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {0, 0}), frame));
    EXPECT_TRUE(near_rgba(DrawStage::at(im, *st.canvas, {100, 0}), pic)) << "the picture on the button";
  };
  look(kWhite, {255, 255, 0, 255});
  // Injected directly and not through st.press(): the shot inside look() runs the frame that
  // handles it.
  Input::inject_press(st.screen({0, 0}));
  // The tint multiplies each picture's own colour: white becomes (0.5, 1, 1), and yellow (1, 1, 0)
  // becomes (0.5, 1, 0), with 0.5 read back as 128.
  look({128, 255, 255, 255}, {128, 255, 0, 255});
  Input::inject_release(st.screen({0, 0}));
  look(kWhite, {255, 255, 0, 255});
}

TEST(UiDraw, TheHigherCanvasDrawsOnTopAndTakesThePress) {
  DrawStage st(1080, 1920);
  ASSERT_TRUE(st.renderer);
  std::vector<std::string> taps;
  // Both buttons fill the same rect in the middle of their canvases, so only the canvas order
  // decides which is seen and which is tapped. The tap handler copies the name pointer because the
  // parameter is gone once this helper returns.
  const auto button_on = [&](GameObject* canvas, const char* name, Color c) {
    GameObject* go = ui::create_rect(name, canvas, {.size = {300, 300}});
    go->add<ui::Image>(ui::ImageDef{.color = c});
    go->add<ui::Button>(ui::ButtonDef{.on_tap = [&taps, name] { taps.push_back(name); }});
  };
  button_on(st.canvas_go, "low", Color(0, 1, 0, 1));
  GameObject* high_go = st.world.create("High canvas");
  auto* high = high_go->add<ui::Canvas>(ui::CanvasDef{.sort_order = 5});
  button_on(high_go, "high", Color(0, 0, 1, 1));
  const struct {
    const char* name;
    int high_order;
    bool high_shown;
    Rgba colour;
    const char* tapped;
  } cases[] = {
      {"order 5 over order 0", 5, true, kBlue, "high"},
      {"order -1 under order 0", -1, true, kGreen, "low"},
      {"the high canvas hidden", 5, false, kGreen, "low"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed on a live canvas, so the order has to be read afresh for drawing and for presses,
    // not fixed when the canvas was added.
    high->sort_order = c.high_order;
    high_go->set_active(c.high_shown);
    EXPECT_TRUE(near_rgba(DrawStage::at(st.shot(), *st.canvas, {0, 0}), c.colour));
    taps.clear();
    st.tap({0, 0});
    // Exactly one name is expected: the canvas underneath must not get the same tap as well.
    EXPECT_EQ(taps, std::vector<std::string>{c.tapped});
  }
}
