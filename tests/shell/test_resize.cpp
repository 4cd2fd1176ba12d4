// A change of screen size during play (a window resized, a device turned): everything placed from
// the screen's edges follows, as if the game had started at the new size, and buttons that are
// parked or belong to a screen that is not up stay out of sight and out of reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
struct Size {
  int w, h;
};

bool at_step(int s) { return C_Variable::mc_this && game_state().m_idStepLevel == s && input_gate_open(); }

void settle_menu(test::SceneHarness& h) {
  ASSERT_TRUE(h.run_until(input_gate_open, 3));
  h.run_seconds(2);  // every menu button is in and at rest
}

void play_to_step_0(test::SceneHarness& h) {
  ASSERT_TRUE(h.press("ButtonPlay"));
  ASSERT_TRUE(h.run_until([] { return at_step(0); }, 6)) << "Play did not open the workshop";
  h.run_seconds(1.1f);  // Home and Next are in
}

void resize(test::SceneHarness& h, Size s) {
  Screen::set_size(s.w, s.h);
  h.step();
}

bool on_screen(test::SceneHarness& h, const char* name) {
  const Vec2 p = *h.screen_of(name);
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width()) &&
         p.y <= static_cast<float>(Screen::height());
}

// World position, drawn size and scale of every object placed from the screen's shape.
std::vector<float> layout(test::SceneHarness& h, const std::vector<const char*>& names) {
  std::vector<float> out;
  for (const char* n : names) {
    GameObject* go = h.world.find_by_name(n);
    EXPECT_TRUE(go) << n;
    if (!go) continue;
    const Vec3 p = go->transform.position();
    const Vec3 s = go->transform.local_scale;
    const Vec2 size = go->get<SpriteRenderer>() ? go->get<SpriteRenderer>()->world_size() : Vec2{};
    out.insert(out.end(), {p.x, p.y, p.z, s.x, s.y, size.x, size.y});
  }
  return out;
}

const std::vector<const char*> kMenuLayout = {"MenuLeftAnchor", "MenuRightAnchor", "MenuBg",     "MenuFrame",
                                              "MenuHand",       "MenuBrush",       "ButtonPlay", "ButtonGallery",
                                              "ButtonSound",    "LeftAnchor",      "RightAnchor", "DownAnchor",
                                              "ButtonHome",     "ButtonNext",      "ButtonBack", "ButtonPhoto"};
const std::vector<const char*> kWorkshopLayout = {"Background", "LeftAnchor", "RightAnchor", "DownAnchor",
                                                  "ButtonHome", "ButtonNext", "ButtonBack",  "ButtonPhoto"};

void expect_same(const std::vector<float>& got, const std::vector<float>& want, const std::vector<const char*>& names) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << names[i / 7] << " value " << i % 7;
}

// From, to: phone to desktop landscape, landscape to tablet, a small phone to a large tablet on
// its side, and a tablet to a tall phone.
const std::pair<Size, Size> kChanges[] = {
    {{540, 960}, {1920, 1080}},
    {{1920, 1080}, {1536, 2048}},
    {{320, 480}, {2560, 1600}},
    {{2048, 1536}, {1080, 2400}},
};
}  // namespace

// The menu and the workshop after a change of size match a game started at that size, whether
// the change comes in the menu (the workshop is hidden then) or in the workshop.
TEST(Resize, EverythingPlacedFromTheScreenFollowsAsIfStartedAtTheNewSize) {
  for (const auto& [from, to] : kChanges) {
    SCOPED_TRACE(std::to_string(from.w) + "x" + std::to_string(from.h) + " to " + std::to_string(to.w) + "x" +
                 std::to_string(to.h));
    std::vector<float> menu, workshop;
    {
      test::SceneHarness fresh(nullptr, {.width = to.w, .height = to.h});
      fresh.load();
      settle_menu(fresh);
      menu = layout(fresh, kMenuLayout);
      play_to_step_0(fresh);
      workshop = layout(fresh, kWorkshopLayout);
    }
    {
      test::SceneHarness h(nullptr, {.width = from.w, .height = from.h});
      h.load();
      settle_menu(h);
      resize(h, to);
      expect_same(layout(h, kMenuLayout), menu, kMenuLayout);
      play_to_step_0(h);
      expect_same(layout(h, kWorkshopLayout), workshop, kWorkshopLayout);
    }
    {  // while Gallery and Sound are still sliding in
      test::SceneHarness h(nullptr, {.width = from.w, .height = from.h});
      h.load();
      h.run_seconds(0.8f);
      resize(h, to);
      settle_menu(h);
      expect_same(layout(h, kMenuLayout), menu, kMenuLayout);
    }
    {
      test::SceneHarness h(nullptr, {.width = from.w, .height = from.h});
      h.load();
      settle_menu(h);
      play_to_step_0(h);
      resize(h, to);
      expect_same(layout(h, kWorkshopLayout), workshop, kWorkshopLayout);
    }
  }
}

// Widening a phone-shaped menu to a desktop landscape used to bring the workshop's parked Next
// into sight at the top right; a tap there shut the gate for good and Play did nothing.
TEST(Resize, AfterWideningTheMenuTheParkedButtonsStayAwayAndPlayStartsTheGame) {
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  h.load();
  settle_menu(h);
  resize(h, {1920, 1080});
  for (const char* b : {"ButtonNext", "ButtonHome", "ButtonBack", "ButtonPhoto"}) {
    EXPECT_FALSE(on_screen(h, b)) << b;
    if (on_screen(h, b)) h.press(b);
  }
  h.run_seconds(2);
  EXPECT_TRUE(input_gate_open());
  play_to_step_0(h);
}

// In the workshop, a turn to landscape used to bring the hidden Back and Photo into sight (Photo
// then ended a game with four fingers undone), and a turn from landscape to a tablet pushed Home
// off the left edge.
TEST(Resize, InTheWorkshopHiddenButtonsStayAwayAndHomeStaysInReach) {
  struct Case {
    Size from, to;
  };
  for (const Case& c : {Case{{540, 960}, {1920, 1080}}, Case{{1920, 1080}, {1536, 2048}}}) {
    SCOPED_TRACE(std::to_string(c.to.w) + "x" + std::to_string(c.to.h));
    test::SceneHarness h(nullptr, {.width = c.from.w, .height = c.from.h});
    h.load();
    settle_menu(h);
    play_to_step_0(h);
    resize(h, c.to);
    for (const char* b : {"ButtonBack", "ButtonPhoto"}) {
      EXPECT_FALSE(on_screen(h, b)) << b;
      if (on_screen(h, b)) h.press(b);
    }
    h.run_seconds(3);
    EXPECT_TRUE(at_step(0));
    EXPECT_EQ(game_state().l_idFinger.size(), 5u);
    EXPECT_EQ(C_GameMananger::mc_this->running_count("IEDoneGameAfterPhoto"), 0);
    EXPECT_TRUE(on_screen(h, "ButtonNext"));
    ASSERT_TRUE(on_screen(h, "ButtonHome"));
    const int loads = h.world.scene_loads();
    ASSERT_TRUE(h.press("ButtonHome"));
    EXPECT_TRUE(h.run_until([&] { return h.world.scene_loads() > loads; }, 3)) << "Home did not lead to the menu";
  }
}
