// Stickers and rhinestones on the real scene: the landing test on the zoomed nail, the stamp in the
// painting, the depth of successive drops, the steps that allow a drag, and the rhinestone's trip
// to the hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "hand/C_Finger.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Decor.h"
#include "nailart/C_Draw.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

struct Decor : ::testing::Test {
  test::SceneHarness h;
  std::vector<std::string> calls;

  void SetUp() override {
    h.load();
    h.step();
  }
  C_Variable& v() { return game_state(); }
  C_Decor& decor() { return *C_Decor::mc_this; }
  C_Nakleici& sticker() { return *decor().mg_nakleici; }
  C_MG_FingerController& fc() { return *C_MG_FingerController::mc_this; }
  C_Finger& finger(int k) { return *fc().c_finger[static_cast<size_t>(k)]; }
  int landed() { return Audio::test_backend()->started_count(C_SaundMananger::kUiPaths[8]); }

  bool at_step(int s) {
    const bool ok = h.run_until([&] { return v().m_idStepLevel == s && v().m_activButton; }, 8);
    if (ok) h.run_seconds(1.1f);
    return ok;
  }
  // From the menu to step `s` of finger k's close-up, through the real buttons.
  void open(int k, int s) {
    if (v().m_idStepLevel < 5) {
      ASSERT_TRUE(h.run_until([&] { return v().m_activButton; }, 3));
      h.run_seconds(1.5f);
      ASSERT_TRUE(h.press("ButtonPlay"));
      for (int step = 0; step <= 4; ++step) {
        ASSERT_TRUE(at_step(step)) << step;
        ASSERT_TRUE(h.press("ButtonNext"));
      }
      ASSERT_TRUE(at_step(5));
      h.run_seconds(2);
    }
    ASSERT_TRUE(h.press("FingerButton_" + std::to_string(k)));
    for (int step = 7; step < s; ++step) {
      ASSERT_TRUE(at_step(step)) << step;
      ASSERT_TRUE(h.press("ButtonNext"));
    }
    ASSERT_TRUE(at_step(s));
    C_Draw::mc_this->set_recorder([this](std::string_view m, std::span<const DrawPlagin::Arg>) { calls.emplace_back(m); });
  }
  void back_to_hand() {
    ASSERT_TRUE(h.press("ButtonBack"));
    ASSERT_TRUE(at_step(6));
  }
  Vec2 screen(Vec3 world) {
    const Vec3 s = Camera::main()->world_to_screen(world);
    return {s.x, s.y};
  }
  // Press on the object, drag the touch to `to` (screen pixels), release there.
  void drag(const GameObject& go, Vec2 to) {
    Input::inject_press(screen(go.transform.position()));
    h.step();
    Input::inject_move(to);
    h.step();
    Input::inject_release(to);
    h.step();
  }
  int count(const std::string& method) const { return static_cast<int>(std::count(calls.begin(), calls.end(), method)); }
  std::vector<C_DecorMuve*> rhinestones() { return h.world.find_components<C_DecorMuve>(); }
  std::vector<C_DecorMuve*> live_rhinestones() {
    std::vector<C_DecorMuve*> out;
    for (C_DecorMuve* d : rhinestones())
      if (d->game_object().active_in_hierarchy() && object_alive(d->game_object().id())) out.push_back(d);
    return out;
  }
};

TEST_F(Decor, ARhinestoneLandsOnTheNailAndASecondReplacesIt) {
  open(2, 11);
  decor().f_SetDecor(3);
  h.step();
  ASSERT_EQ(live_rhinestones().size(), 1u);
  C_DecorMuve* first = live_rhinestones()[0];
  EXPECT_EQ(&first->transform().parent()->game_object(), finger(2).mg_nail.get()) << "it hangs on the nail";
  const float z1 = first->transform().position().z;
  EXPECT_NEAR(z1, finger(2).mg_nail->transform.position().z - 0.2f - 0.01f, 1e-4f);
  // Dragged within the nail once the pick's click has ended, it lands again, with its click.
  h.run_seconds(1);
  const int before = landed();
  const Vec2 nail = screen(finger(2).mg_nail->transform.position());
  drag(first->game_object(), {nail.x + 20, nail.y - 120});
  ASSERT_EQ(live_rhinestones().size(), 1u);
  EXPECT_EQ(landed(), before + 1);
  const float z2 = first->transform().position().z;
  EXPECT_NEAR(z2, z1 - 0.01f, 1e-4f) << "each drop 0.01 nearer";
  decor().f_SetDecor(5);
  h.step();  // destruction lands at the end of the frame
  ASSERT_EQ(live_rhinestones().size(), 1u) << "a nail carries one rhinestone";
  EXPECT_NE(live_rhinestones()[0], first);
  EXPECT_NEAR(live_rhinestones()[0]->transform().position().z, z2 - 0.01f, 1e-4f);
}

TEST_F(Decor, ARhinestoneThatMissesTheNailIsGoneAtOnceWithoutTheLandingClick) {
  open(2, 11);
  decor().f_SetDecor(3);
  h.step();
  ASSERT_EQ(live_rhinestones().size(), 1u);
  h.run_seconds(1);  // the pick's click has ended: a landing click would be heard now
  const int before = landed();
  drag(live_rhinestones()[0]->game_object(), {10, 10});
  EXPECT_TRUE(live_rhinestones().empty());
  EXPECT_EQ(landed(), before);
  // Picked while the nail is away from the world origin, a new one is gone at once.
  finger(2).transform().local_position.x = 0.8f;
  decor().f_SetDecor(4);
  h.step();
  EXPECT_TRUE(live_rhinestones().empty());
}

TEST_F(Decor, AStickerBesideTheNailIsParkedAndAStampedOneLiftsAndLandsAgain) {
  open(2, 10);
  decor().f_SetNakleici(4);
  EXPECT_EQ(count("setNakleici"), 1) << "picked over the nail, it is stamped at once";
  EXPECT_FALSE(sticker().ms_spriteRenderer->enabled()) << "and its loose picture hides";
  // Grab the stamped sticker: the stamp lifts; drop it beside the nail: no stamp, parked, visible.
  calls.clear();
  drag(sticker().game_object(), {10, 10});
  EXPECT_EQ(count("setNakleiciClear"), 1);
  EXPECT_EQ(count("setNakleici"), 0);
  const Vec3 parked = sticker().transform().position();
  EXPECT_NEAR(parked.x, 0, 1e-5f);
  EXPECT_NEAR(parked.y, -3, 1e-5f);
  EXPECT_TRUE(sticker().ms_spriteRenderer->enabled());
  // Picked again and moved a little within the nail: stamped at the new place.
  decor().f_SetNakleici(4);
  calls.clear();
  const Vec2 nail = screen(finger(2).mg_nail->transform.position());
  drag(sticker().game_object(), {nail.x + 10, nail.y - 70});
  EXPECT_EQ(count("setNakleiciClear"), 1);
  EXPECT_EQ(count("setNakleici"), 1);
}

TEST_F(Decor, PressesOutsideTheirStepStartNoDrag) {
  open(2, 10);
  decor().f_SetNakleici(1);
  decor().f_SetDecor(2);  // a rhinestone at step 10: placed by its pick, but not draggable here
  h.step();
  ASSERT_EQ(live_rhinestones().size(), 1u);
  C_DecorMuve* gem = live_rhinestones()[0];
  const Vec3 was = gem->transform().position();
  Input::inject_press(screen(was));
  h.step();
  Input::inject_move({screen(was).x + 60, screen(was).y});
  h.step();
  EXPECT_EQ(gem->transform().position().x, was.x) << "no drag of a rhinestone at step 10";
  Input::inject_release({screen(was).x + 60, screen(was).y});
  h.step();
  ASSERT_TRUE(h.press("ButtonNext"));
  ASSERT_TRUE(at_step(11));
  calls.clear();
  const Vec3 s_was = sticker().transform().position();
  Input::inject_press(screen(s_was));
  h.step();
  EXPECT_EQ(count("setNakleiciClear"), 0) << "a press on the sticker at step 11 lifts nothing";
  Input::inject_move({screen(s_was).x - 80, screen(s_was).y});
  h.step();
  EXPECT_EQ(sticker().transform().position().x, s_was.x) << "and starts no drag";
  Input::inject_release({screen(s_was).x - 80, screen(s_was).y});
  h.step();
}

TEST_F(Decor, TheRhinestoneTravelsToTheHandOverTheSameSpotAndReopeningTheFingerRemovesIt) {
  open(2, 10);
  decor().f_SetNakleici(6);
  const std::vector<uint8_t> stamped = C_SpriteNail::mc_this->f_NailDraw(2)->pixels().rgba;
  ASSERT_TRUE(h.press("ButtonNext"));
  ASSERT_TRUE(at_step(11));
  decor().f_SetDecor(1);
  h.step();
  ASSERT_EQ(live_rhinestones().size(), 1u);
  C_DecorMuve* gem = live_rhinestones()[0];
  const Vec3 on_nail = gem->transform().local_position;
  back_to_hand();
  GameObject* place = h.world.find_by_name("DecorPlace_2");
  ASSERT_TRUE(place);
  EXPECT_EQ(&gem->transform().parent()->game_object(), place) << "the rhinestone is on the hand's place of finger 2";
  EXPECT_NEAR(gem->transform().local_position.x, on_nail.x, 1e-5f);
  EXPECT_NEAR(gem->transform().local_position.y, on_nail.y, 1e-5f);
  EXPECT_EQ(C_SpriteNail::mc_this->f_NailDraw(2)->pixels().rgba, stamped) << "the stamp stays in the nail's texture";
  // On screen it sits on the hand's nail of finger 2: nearer that nail than any other finger's.
  const Vec2 g = screen(gem->transform().position());
  float best = 1e9f;
  int nearest = -1;
  for (int k = 0; k < 5; ++k) {
    const auto s = h.screen_of("FingerButton_" + std::to_string(k));
    ASSERT_TRUE(s);
    const float d = std::hypot(s->x - g.x, s->y - g.y);
    if (d < best) best = d, nearest = k;
  }
  EXPECT_EQ(nearest, 2);
  // Finger 2 started again: its old rhinestone goes.
  fc().f_ActivFinger(2);
  h.step();
  EXPECT_TRUE(live_rhinestones().empty());
}

}  // namespace
