// The hand stage in the real shell and hand parts of the scene, headless on a fixed step: the
// zoom clips, the curve-driven return with its snap, long frames, the pending rest trigger, the
// lacquer switches, the nail shape and skin colour choices, the photo poses, the game manager's
// finger flow, and screenshots of the hand with each nail shape and a zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "art_layout.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/resources.h"
#include "engine/render/texture.h"
#include "hand/BackgroundWings.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_NailForm.h"
#include "nailart/C_SpriteNail.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

void build_hand_scene(World& w) {
  SceneContext ctx{w};
  build_shell(ctx);
  build_hand(ctx);
}

struct Pose {
  Vec3 position;
  Vec3 scale;
  Quat rotation;
};

struct HandTest : ::testing::Test {
  explicit HandTest(bool render = false) : h(build_hand_scene, {540, 960, render}) {}
  test::SceneHarness h;
  C_HandConstructor* hand = nullptr;
  Transform* t = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    h.load();
    h.step();  // the game manager's start runs every f_Init and hides the workshop
    ASSERT_TRUE(C_GameMananger::mc_this);
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    hand = h.world.find_component<C_HandConstructor>();
    ASSERT_TRUE(hand);
    ASSERT_EQ(C_HandConstructor::mc_this.get(), hand);
    t = hand->mt_handTransform.get();
    anim = hand->ma_handAnimation.get();
    ASSERT_TRUE(t && anim);
    h.step();
  }
  Pose pose() const { return {t->local_position, t->local_scale, t->local_rotation}; }
  Vec3 nail_world(int k) const {
    const GameObject* nail = h.world.find_by_name("HandNail_" + std::to_string(k));
    if (!nail) ADD_FAILURE() << "no HandNail_" << k << " in the scene";
    return nail ? nail->transform.position() : Vec3{1e6f, 1e6f, 0};
  }
  void zoom(int k) {
    hand->f_ActivHandMuve(k);
    h.run_seconds(1.2f);
  }
  void expect_rest() const {
    EXPECT_EQ(t->local_position, (Vec3{0, 1, -1}));
    EXPECT_EQ(t->local_scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(t->local_rotation, Quat::identity());
  }
};

// The zoom ends with the finger's nail at the screen's centre line, where the close-up nail
// will be, the finger standing (near) upright and the hand 2.5 times its rest size.
TEST_F(HandTest, EachFingerClipBringsItsNailToTheCentreLarge) {
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("finger " + std::to_string(k));
    hand->f_ActivHandMuve(5);  // back to rest from the previous zoom
    h.run_seconds(1.2f);
    expect_rest();
    zoom(k);
    EXPECT_EQ(anim->state(), "Finger_" + std::to_string(k));
    EXPECT_TRUE(anim->finished());
    const Vec3 n = nail_world(k);
    EXPECT_NEAR(n.x, 0, 1e-3f);
    EXPECT_NEAR(n.y, art::kCloseUpFingerPosition.y + art::kCloseUpNailCentre[k].y, 1e-3f);
    EXPECT_FLOAT_EQ(t->local_scale.x, 2.5f);
    EXPECT_FLOAT_EQ(t->local_scale.y, 2.5f);
    const GameObject* nail = h.world.find_by_name("HandNail_" + std::to_string(k));
    ASSERT_TRUE(nail);
    const float nail_turn = nail->transform.rotation().z_angle() * 180 / 3.14159265f;
    EXPECT_LE(std::fabs(nail_turn), std::max(0.f, std::fabs(art::kHandNailRotationDeg[k]) - 30) + 1e-2f);
  }
}

TEST_F(HandTest, ReturnAfterZoomStartsWhereTheZoomEndedAndEndsExactlyAtRest) {
  zoom(0);
  const Pose zoomed = pose();
  hand->f_ActivHand(false, 0);
  h.run_seconds(0.5f);
  hand->f_ActivHand(true, 0);
  hand->f_ActivHandMuve(5);
  EXPECT_FALSE(anim->enabled());
  EXPECT_TRUE(anim->is_trigger_set("Iddle"));
  // Key 1 of each return curve holds the zoomed pose at time 1, with flat tangents.
  EXPECT_EQ(hand->ac_muveX.key(1).time, 1.f);
  EXPECT_EQ(hand->ac_muveX.key(1).value, zoomed.position.x);
  EXPECT_EQ(hand->ac_muveY.key(1).value, zoomed.position.y);
  EXPECT_EQ(hand->ac_scale.key(1).value, zoomed.scale.x);
  EXPECT_EQ(hand->ac_rotate.key(1).value, zoomed.rotation.z);
  EXPECT_EQ(hand->ac_rotate.key(1).in_tangent, 0.f);
  EXPECT_EQ(hand->ac_rotate.key(1).out_tangent, 0.f);

  // Smooth: the first frame of the return is next to the zoomed pose, no frame jumps far.
  Vec3 last = zoomed.position;
  float widest = 0;
  int frames = 0;
  while (!anim->enabled() && frames < 120) {
    widest = std::max(widest, (t->local_position - last).length());
    last = t->local_position;
    h.step();
    ++frames;
  }
  EXPECT_TRUE(anim->enabled());
  EXPECT_EQ(frames, 61);  // 60 frames of the 1 s move, then the state machine takes over
  EXPECT_LT(widest, 0.12f);
  expect_rest();
  // The state machine is back in charge and keeps the rest pose.
  h.run_seconds(0.5f);
  EXPECT_EQ(anim->state(), "Iddle");
  EXPECT_FALSE(anim->is_trigger_set("Iddle"));
  expect_rest();
}

TEST_F(HandTest, LongFrameDuringTheReturnEvaluatesOnceBelowKeyZeroThenSnaps) {
  zoom(2);
  // A key 0 away from the snap shows that the long frame really evaluated the curves.
  hand->ac_muveX.move_key(0, {0, 0.3f, 0, 0});
  hand->f_ActivHandMuve(5);
  h.world.run_frame(1.5f);
  EXPECT_FLOAT_EQ(t->local_position.x, 0.3f);
  EXPECT_FLOAT_EQ(t->local_position.y, 1.f);
  EXPECT_FLOAT_EQ(t->local_scale.x, 1.f);
  EXPECT_FALSE(anim->enabled()) << "the snap waits for the next frame";
  h.world.run_frame(1.5f);
  expect_rest();
  EXPECT_TRUE(anim->enabled());
}

TEST_F(HandTest, PendingRestTriggerIsClearedBeforeAFingerZoom) {
  // A return while already at rest leaves "Iddle" pending: no transition takes it.
  hand->f_ActivHandMuve(5);
  h.run_seconds(1.2f);
  ASSERT_TRUE(anim->is_trigger_set("Iddle"));
  hand->f_ActivHandMuve(3);
  EXPECT_FALSE(anim->is_trigger_set("Iddle"));
  h.run_seconds(1.5f);
  EXPECT_EQ(anim->state(), "Finger_3");
  EXPECT_FLOAT_EQ(t->local_scale.x, 2.5f);

  // Without the reset the pending trigger pulls the hand straight back after the zoom starts.
  hand->f_ActivHandMuve(5);
  h.run_seconds(1.2f);
  anim->set_trigger("Iddle");
  anim->set_trigger("Finger_1");
  h.run_seconds(1.5f);
  EXPECT_EQ(anim->state(), "Iddle");
  EXPECT_FLOAT_EQ(t->local_scale.x, 1.f);
}

TEST_F(HandTest, OnlyHidingTheHandForAFingerSwitchesOnThatFingersLacquer) {
  C_NailForm* form = C_NailForm::mc_this.get();
  ASSERT_TRUE(form);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(form->ms_fingerColor[i]->enabled()) << i;
  for (int k : {3, 0, 4}) {
    hand->f_ActivHand(true, k);
    EXPECT_FALSE(form->ms_fingerColor[k]->enabled()) << "showing the hand must not reveal lacquer " << k;
    hand->f_ActivHand(false, k);
    EXPECT_FALSE(hand->mg_hand->active_self());
    hand->f_ActivHand(true, k);
    EXPECT_TRUE(hand->mg_hand->active_self());
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(form->ms_fingerColor[i]->enabled(), i == 3 || i == 0 || i == 4) << i;
    EXPECT_TRUE(form->ms_fingerNail[i]->enabled()) << i;
    EXPECT_TRUE(form->ms_fingerGlare[i]->enabled()) << i;
  }
}

TEST_F(HandTest, NailShapeChangeSwapsAllFifteenSpritesAndRevealsNoLacquer) {
  C_NailForm* form = C_NailForm::mc_this.get();
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  ASSERT_TRUE(form && lib);
  // The scene's starting sprites are the library's shape-0 entries.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form->ms_fingerNail[i]->sprite, lib->ms_nailNail[i * 5]);
  game_state().f_SetIdNail(3);
  form->f_ChoiseNail();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("finger " + std::to_string(i));
    EXPECT_EQ(form->ms_fingerColor[i]->sprite, lib->ms_nailColor[i * 5 + 3]);
    EXPECT_EQ(form->ms_fingerNail[i]->sprite, lib->ms_nailNail[i * 5 + 3]);
    EXPECT_EQ(form->ms_fingerGlare[i]->sprite, lib->ms_nailGlare[i * 5 + 3]);
    EXPECT_FALSE(form->ms_fingerColor[i]->enabled());
  }
}

TEST_F(HandTest, SkinColourFromPaletteOrCharacterReachesHandAndSharedState) {
  C_HandColor* skin = C_HandColor::mc_this.get();
  ASSERT_TRUE(skin && skin->mc_handColor.size() >= 4u);
  SpriteRenderer* r = hand->mg_hand->get<SpriteRenderer>();
  skin->SetCustomHandSkinColor(Color::hex(0x123456));
  EXPECT_EQ(r->color, Color::hex(0x123456));
  skin->f_ChoiseColorHand(2);
  EXPECT_EQ(r->color, skin->mc_handColor[2]);
  EXPECT_EQ(game_state().mc_handColor, skin->mc_handColor[2]);
}

// The skin art is near white: a white shared colour would show the close-up finger unpainted.
TEST_F(HandTest, SharedSkinColourStartsAsTheHandsAuthoredTint) {
  const Color tint = hand->mg_hand->get<SpriteRenderer>()->color;
  EXPECT_NE(tint, Color::white());
  EXPECT_EQ(tint, C_HandColor::mc_this->mc_handColor[0]);
  EXPECT_EQ(game_state().mc_handColor, tint);
}

TEST(HandColorBeforeInit, CharacterSkinBeforeTheHandIsInitialisedChangesNothing) {
  test::SceneHarness h{build_hand_scene, {540, 960, false}};
  h.load();  // built, not yet started: no f_Init has run
  C_HandColor* skin = h.world.find_component<C_HandColor>();
  ASSERT_TRUE(skin);
  C_Variable* state = h.world.find_component<C_Variable>();
  const Color authored = skin->game_object().get<SpriteRenderer>()->color;
  const Color shared = state->mc_handColor;
  skin->SetCustomHandSkinColor(Color::hex(0x00FF00));
  EXPECT_EQ(skin->game_object().get<SpriteRenderer>()->color, authored);
  EXPECT_EQ(state->mc_handColor, shared);
}

TEST_F(HandTest, PhotoPosesStayPutUnderTheStateMachine) {
  hand->f_PhotoOn();
  EXPECT_EQ(t->local_position, (Vec3{0, -0.8f, -1}));
  hand->f_PhotoOff();
  h.run_seconds(0.5f);
  EXPECT_EQ(t->local_position, (Vec3{0, -1, -1}));
}

TEST_F(HandTest, GalleryMoveSlidesOutHidesAndComesBack) {
  hand->start_task("IEActivGallary", hand->IEActivGallary(true));
  h.run_seconds(1.1f);
  EXPECT_FALSE(hand->mg_hand->active_self());
  EXPECT_FLOAT_EQ(t->local_position.y, hand->ac_gallary.evaluate(1));
  hand->start_task("IEActivGallary", hand->IEActivGallary(false));
  EXPECT_TRUE(hand->mg_hand->active_self());
  h.run_seconds(1.1f);
  EXPECT_FLOAT_EQ(t->local_position.y, 1.f);
}

// The game manager's own finger flow: pick, zoom, hide with the lacquer on; back, return, rest.
TEST_F(HandTest, FingerChoiceAndReturnThroughTheGameManager) {
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  gm->start_task("IEChoiseFinger", gm->IEChoiseFinger(1));
  h.run_seconds(1.5f);
  EXPECT_EQ(anim->state(), "Finger_1");
  EXPECT_TRUE(hand->mg_hand->active_self());
  h.run_seconds(1.0f);
  EXPECT_FALSE(hand->mg_hand->active_self());
  EXPECT_TRUE(C_NailForm::mc_this->ms_fingerColor[1]->enabled());
  gm->start_task("IEReturnHend", gm->IEReturnHend());
  ASSERT_TRUE(h.run_until([&] { return hand->mg_hand->active_self(); }, 3));
  EXPECT_GT(t->local_scale.x, 2.4f) << "the return starts from the zoomed pose";
  h.run_seconds(1.2f);
  expect_rest();
  EXPECT_TRUE(anim->enabled());
}

// Screenshots of the whole hand with each nail shape (lacquer on for two fingers, to show the
// layers) and of a zoom onto the middle finger. Checks that every nail draws where it stands.
// The wings beside the workshop background show the chosen background's own wing, join the
// background edge to edge, and are on (and so uploaded) only on screens wider than the background.
TEST(BackgroundWingsInTheScene, FollowTheChosenBackgroundAndShowOnlyWhereTheScreenReachesThem) {
  struct Case {
    int width, height;
    bool seen;
  };
  for (const Case c : {Case{540, 960, false}, Case{1170, 2532, false}, Case{960, 540, true}, Case{1536, 2048, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    test::SceneHarness h(build_hand_scene, {c.width, c.height, /*render=*/true});
    h.load();
    h.step();
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    C_BG* bg = C_BG::mc_this.get();
    auto* wings = h.world.find_component<BackgroundWings>();
    ASSERT_TRUE(bg && wings && h.renderer());
    ASSERT_EQ(wings->wings.size(), 2u);
    for (int i : {3, 0, 4, 1, 2}) {
      bg->f_SetBG(i);
      h.step();
      const SpritePtr wing = Resources::sprite(art::kBackgroundWingSprite[i]);
      ASSERT_TRUE(wing && wing->texture);
      for (const auto& w : wings->wings) {
        EXPECT_EQ(w->sprite, wing) << "background " << i;
        EXPECT_EQ(w->enabled(), c.seen) << "background " << i;
      }
      EXPECT_EQ(wing->texture->gpu != nullptr, c.seen) << "background " << i << "'s wing, uploaded only when seen";
    }
    const Bounds b = bg->ms_bgSpriteRenderer->bounds();
    const Bounds left = wings->wings[0]->bounds(), right = wings->wings[1]->bounds();
    EXPECT_NEAR(left.max().x, b.min().x, 1e-5f);
    EXPECT_NEAR(right.min().x, b.max().x, 1e-5f);
    for (const Bounds& w : {left, right}) {
      EXPECT_NEAR(w.min().y, b.min().y, 1e-5f);
      EXPECT_NEAR(w.max().y, b.max().y, 1e-5f);
    }
    // Background and wings together cover 2.8:1.
    EXPECT_GE(right.max().x - left.min().x, 2.8f * b.size().y);
    // A picture that is none of the backgrounds has no wing: the wings show nothing.
    bg->ms_bgSpriteRenderer->sprite = Resources::sprite(art::kHandSprite);
    h.step();
    for (const auto& w : wings->wings) {
      EXPECT_FALSE(w->sprite);
      EXPECT_FALSE(w->enabled());
    }
  }
}

struct HandPictures : HandTest {
  HandPictures() : HandTest(/*render=*/true) {}
};

TEST_F(HandPictures, EachNailShapeAndAZoom) {
  ASSERT_TRUE(h.renderer()) << "no headless renderer";
  std::filesystem::create_directories(NAIL_SCREENSHOT_DIR);
  C_NailForm* form = C_NailForm::mc_this.get();
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  hand->f_ActivHand(false, 1);
  hand->f_ActivHand(true, 1);
  hand->f_ActivHand(false, 3);
  hand->f_ActivHand(true, 3);
  form->ms_fingerColor[1]->color = Color::hex(0xFF4F8B);
  form->ms_fingerColor[3]->color = Color::hex(0x7B61FF);
  for (int shape = 0; shape < 5; ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    game_state().f_SetIdNail(shape);
    form->f_ChoiseNail();
    h.step();
    EXPECT_TRUE(h.screenshot(std::string(NAIL_SCREENSHOT_DIR) + "/hand_shape_" + std::to_string(shape) + ".png"));
    // Every nail's centre shows nail, not skin: hiding the nail layers changes that pixel.
    Image with, without;
    ASSERT_TRUE(h.renderer()->read_screen(with));
    for (int i = 0; i < 5; ++i) form->ms_fingerNail[i]->set_enabled(false);
    for (int i = 0; i < 5; ++i) form->ms_fingerColor[i]->set_enabled(false);
    h.step();
    ASSERT_TRUE(h.renderer()->read_screen(without));
    for (int i = 0; i < 5; ++i) {
      const Vec3 s = cam->world_to_screen(nail_world(i));
      const int x = static_cast<int>(s.x), y = with.height - 1 - static_cast<int>(s.y);
      ASSERT_TRUE(x >= 0 && x < with.width && y >= 0 && y < with.height) << "nail " << i << " is off screen";
      int diff = 0;
      for (int c = 0; c < 3; ++c) diff += std::abs(with.at(x, y)[c] - without.at(x, y)[c]);
      EXPECT_GT(diff, 12) << "nothing of nail " << i << " drawn at its place";
    }
    for (int i = 0; i < 5; ++i) form->ms_fingerNail[i]->set_enabled(true);
    form->ms_fingerColor[1]->set_enabled(true);
    form->ms_fingerColor[3]->set_enabled(true);
  }
  // Quarter-second frames: the software renderer is slow on a hand this large.
  auto run = [&](float seconds) {
    for (float done = 0; done < seconds - 1e-3f; done += 0.25f) h.world.run_frame(0.25f);
  };
  hand->f_ActivHandMuve(2);
  run(0.5f);
  EXPECT_TRUE(h.screenshot(std::string(NAIL_SCREENSHOT_DIR) + "/hand_zoom_2_half.png"));
  run(0.75f);
  EXPECT_TRUE(h.screenshot(std::string(NAIL_SCREENSHOT_DIR) + "/hand_zoom_2.png"));
  hand->f_ActivHandMuve(5);
  run(1.25f);
  hand->f_ActivHandMuve(0);
  run(1.25f);
  EXPECT_TRUE(h.screenshot(std::string(NAIL_SCREENSHOT_DIR) + "/hand_zoom_0.png"));
}

}  // namespace

// The same zoom in a real window (runs under a display; skipped without one).
TEST(HandRealWindow, ZoomOntoAFingerAndBack) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  test::SceneHarness h{build_hand_scene, {540, 960, false}};
  auto win = Window::create({.width = 540, .height = 960, .title = "hand", .resizable = false});
  if (!win || win->driver() == "offscreen") GTEST_SKIP() << "no real window";
  auto renderer = Renderer::create(*win, {}, &h.world);
  ASSERT_TRUE(renderer);
  h.load();
  h.step();
  C_GameMananger::mc_this->mg_bgGame->set_active(true);
  C_HandConstructor* hand = C_HandConstructor::mc_this.get();
  std::filesystem::create_directories(NAIL_SCREENSHOT_DIR);
  const std::string dir = std::string(NAIL_SCREENSHOT_DIR) + "/window_" + renderer->backend();
  h.step(2);
  EXPECT_TRUE(renderer->screenshot(dir + "_rest.png"));
  hand->f_ActivHandMuve(2);
  h.run_seconds(0.5f);
  EXPECT_TRUE(renderer->screenshot(dir + "_zoom_2_half.png"));
  h.run_seconds(0.7f);
  EXPECT_TRUE(renderer->screenshot(dir + "_zoom_2.png"));
  hand->f_ActivHandMuve(5);
  h.run_seconds(0.5f);
  EXPECT_TRUE(renderer->screenshot(dir + "_return_half.png"));
  h.run_seconds(0.7f);
  EXPECT_EQ(hand->mt_handTransform->local_position, (Vec3{0, 1, -1}));
}
