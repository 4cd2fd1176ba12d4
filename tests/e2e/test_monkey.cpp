// The monkey: thousands of random presses, drags and releases at random moments over whole games
// of the real scene. Nothing may crash, the input gate never stays closed for good, and afterwards
// a game can still be left to the menu.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
// Longest the gate may stay shut while nothing is pressed: a fade and a finger change add up to
// well under this.
constexpr float kLongestClosedSeconds = 20;

// Steps until the gate is open, with no input going on.
bool gate_opens(test::SceneHarness& h) {
  return h.run_until([] { return C_Variable::mc_this && game_state().m_activButton; }, kLongestClosedSeconds);
}
}  // namespace

TEST(Monkey, RandomInputNeverBreaksTheGame) {
  test::SceneHarness h;
  h.load();
  Random rng(20261222);
  const float w = static_cast<float>(Screen::width()), hgt = static_cast<float>(Screen::height());
  int presses = 0;
  bool held = false;
  Vec2 at;
  for (int frame = 0; frame < 40000; ++frame) {
    const int roll = rng.range(0, 100);
    if (!held && roll < 8) {
      at = {rng.range(0.f, w), rng.range(0.f, hgt)};
      Input::inject_press(at);
      held = true;
      ++presses;
    } else if (held && roll < 30) {
      at = {std::clamp(at.x + rng.range(-80.f, 80.f), 0.f, w), std::clamp(at.y + rng.range(-80.f, 80.f), 0.f, hgt)};
      Input::inject_move(at);
    } else if (held && roll < 45) {
      Input::inject_release(at);
      held = false;
    }
    h.step();
    if (frame % 3000 == 2999) {  // now and then let go and check the gate comes back
      if (held) Input::inject_release(at);
      held = false;
      ASSERT_TRUE(gate_opens(h)) << "gate stuck closed around frame " << frame << " at step "
                                 << game_state().m_idStepLevel << "; last log line: "
                                 << (log_lines().empty() ? "" : log_lines().back()) << "; tasks: "
                                 << testing::PrintToString(h.world.running_task_names()) << "; objects: " << h.world.object_count() << "; loads: " << h.world.scene_loads();
    }
  }
  EXPECT_GT(presses, 2000);

  // Afterwards the game can still be left to the menu: back to the hand, then Home.
  ASSERT_TRUE(gate_opens(h));
  const int loads = h.world.scene_loads();
  if (game_state().m_idStepLevel > 6) {
    ASSERT_TRUE(h.press("ButtonBack"));
    ASSERT_TRUE(h.run_until([] { return game_state().m_idStepLevel == 6 && game_state().m_activButton; }, 8));
    h.run_seconds(1.1f);
  }
  if (game_state().m_idStepLevel >= 0 && h.world.find_by_name("ButtonHome")) {
    C_GameMananger::mc_this->ReturnToMainMenu();
  }
  EXPECT_TRUE(h.run_until([&] { return h.world.scene_loads() > loads; }, 5));
}
