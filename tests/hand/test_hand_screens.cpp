// The hand stage in the whole game, on phone and tablet screens in both orientations: played from
// the menu into the workshop through the real input path, the hand's silhouette must stand fully
// on screen at rest, its forearm running out of the bottom edge. Saves pictures of the stage with
// each nail shape, every skin colour and every background, headless or, with a display, through
// a real window (the hand_stage_pictures test runs them under Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "hand/C_BG.h"
#include "hand/C_Finger.h"
#include "hand/C_HandColor.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_NailForm.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

struct ScreenRect {
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  void add(Vec3 p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
};

// Screen extent (pixels, origin bottom-left) of the renderer's opaque pixels.
ScreenRect silhouette_on_screen(const SpriteRenderer& r, const Camera& cam) {
  ScreenRect out;
  const Sprite& s = *r.sprite;
  const Image& im = s.texture->pixels();
  const Transform& t = r.transform();
  for (int y = 0; y < s.rect.h; y += 2)
    for (int x = 0; x < s.rect.w; x += 2) {
      if (im.at(s.rect.x + x, s.rect.y + y)[3] < 32) continue;
      const Vec3 local{(static_cast<float>(x) - s.pivot.x * static_cast<float>(s.rect.w)) / s.ppu,
                       (static_cast<float>(s.rect.h - 1 - y) - s.pivot.y * static_cast<float>(s.rect.h)) / s.ppu, 0};
      out.add(cam.world_to_screen(t.transform_point(local)));
    }
  return out;
}

std::string shots() {
  const std::string dir = std::string(NAIL_SCREENSHOT_DIR) + "/stage";
  std::filesystem::create_directories(dir);
  return dir;
}

struct Screen {
  int width, height;
};

struct StageOnScreen : ::testing::TestWithParam<Screen> {
  test::SceneHarness h{nullptr, {GetParam().width, GetParam().height, false}};
  std::string tag = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;

  void SetUp() override {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    window = Window::create({.width = GetParam().width, .height = GetParam().height, .title = "hand stage",
                             .headless = !display, .resizable = false});
    if (window) renderer = Renderer::create(*window, {}, &h.world);
    ASSERT_TRUE(renderer) << "no renderer";
    tag += "_" + renderer->backend();
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  // From the menu through Play to step 0 with its buttons in place; drawing only the last frame.
  void play() {
    renderer->set_frame_hook_enabled(false);
    h.load();
    ASSERT_TRUE(h.run_until([] { return input_gate_open(); }, 3));
    h.run_seconds(1.5f);
    ASSERT_TRUE(h.press("ButtonPlay"));
    ASSERT_TRUE(h.run_until([] { return input_gate_open() && game_state().m_idStepLevel == 0; }, 6));
    h.run_seconds(1.2f);
    draw();
  }
  void draw() {
    renderer->set_frame_hook_enabled(true);
    h.step();
    renderer->set_frame_hook_enabled(false);
  }
  void shot(const std::string& name) {
    draw();
    EXPECT_TRUE(renderer->screenshot(shots() + "/" + tag + "_" + name + ".png"));
  }
};

TEST_P(StageOnScreen, HandStandsWhollyOnScreenAndPictures) {
  play();
  Camera* cam = Camera::main();
  C_HandConstructor* stage = C_HandConstructor::mc_this.get();
  ASSERT_TRUE(cam && stage);
  const auto* hand = stage->mg_hand->get<SpriteRenderer>();
  const ScreenRect r = silhouette_on_screen(*hand, *cam);
  const float w = static_cast<float>(GetParam().width), hgt = static_cast<float>(GetParam().height);
  SCOPED_TRACE(tag);
  EXPECT_GE(r.left, 0.01f * w);
  EXPECT_LE(r.right, 0.99f * w);
  EXPECT_LE(r.top, 0.99f * hgt);
  EXPECT_LT(r.bottom, 0) << "the forearm must run out of the bottom edge, not end on screen";

  shot("rest");
  C_NailForm* form = C_NailForm::mc_this.get();
  for (int k : {1, 3}) {
    stage->f_ActivHand(false, k);
    stage->f_ActivHand(true, k);
  }
  form->ms_fingerColor[1]->color = Color::hex(0xFF4F8B);
  form->ms_fingerColor[3]->color = Color::hex(0x3FA7F5);
  for (int shape = 0; shape < 5; ++shape) {
    game_state().f_SetIdNail(shape);
    form->f_ChoiseNail();
    shot("shape_" + std::to_string(shape));
  }
  for (int skin = 0; skin < 4; ++skin) {
    C_HandColor::mc_this->f_ChoiseColorHand(skin);
    shot("skin_" + std::to_string(skin));
  }
  for (int bg = 0; bg < 5; ++bg) {
    C_BG::mc_this->f_SetBG(bg);
    shot("bg_" + std::to_string(bg));
  }
}

// The skin art is near white, tinted by the skin colour: with no skin chosen yet, the close-up
// finger must wear the same skin as the hand it zoomed out of, not the bare art.
TEST(HandSkinInTheGame, CloseUpFingerOpenedBeforeAnySkinChoiceWearsTheHandsSkin) {
  test::SceneHarness h;
  h.load();
  h.step();
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  ASSERT_TRUE(gm && C_HandConstructor::mc_this);
  gm->mg_bgGame->set_active(true);
  gm->start_task("IEChoiseFinger", gm->IEChoiseFinger(2));
  GameObject* finger_object = h.world.find_by_name("Finger_2");
  ASSERT_TRUE(finger_object);
  C_Finger* finger = finger_object->get<C_Finger>();
  ASSERT_TRUE(finger && finger->ms_fingerColorTail);
  ASSERT_TRUE(h.run_until([&] { return finger->mg_nail->active_self(); }, 5)) << "the close-up never arrived";
  const Color hand_skin = C_HandConstructor::mc_this->mg_hand->get<SpriteRenderer>()->color;
  EXPECT_NE(hand_skin, Color::white());
  EXPECT_EQ(finger->ms_fingerColorTail->color, hand_skin);
}

INSTANTIATE_TEST_SUITE_P(Screens, StageOnScreen,
                         ::testing::Values(Screen{540, 960}, Screen{1080, 1920}, Screen{960, 540}, Screen{720, 1600},
                                           Screen{1536, 2048}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
