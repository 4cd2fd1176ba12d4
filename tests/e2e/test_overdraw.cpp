// Overdraw on the real scene: the pixels the renderer covers in a frame over the screen's pixels,
// as counted by the renderer (each triangle's area clipped to its target), in the menu and in the
// workshop (the whole hand at step 0 and a finger's close-up). The game draws every frame in full,
// so a frame's overdraw is what the GPU (or the CPU, in software GL) fills again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/render/renderer.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

namespace {

constexpr double kMaxOverdraw = 3;

bool at_step(int s) { return C_Variable::mc_this && game_state().m_idStepLevel == s && input_gate_open(); }

// The largest overdraw over `frames` frames, with the blended share of that frame.
struct Overdraw {
  double worst = 0, blended = 0;
};
Overdraw measure(test::SceneHarness& h, int frames) {
  Overdraw o;
  for (int i = 0; i < frames; ++i) {
    h.step();
    const eng::Renderer& r = *h.renderer();
    if (r.overdraw() > o.worst) {
      o.worst = r.overdraw();
      o.blended = static_cast<double>(r.stats().pixels_blended) / static_cast<double>(std::max<int64_t>(r.stats().pixels_drawn, 1));
    }
  }
  return o;
}

void expect_within(const char* where, const Overdraw& o) {
  std::printf("overdraw in the %s: %.2f (%.0f%% of it blended)\n", where, o.worst, 100 * o.blended);
  EXPECT_GT(o.worst, 0.9) << where << ": the screen is covered, so the count cannot be below 1";
  EXPECT_LE(o.worst, kMaxOverdraw) << where;
}

}  // namespace

TEST(Overdraw, MenuAndWorkshopCoverTheScreenAtMostThreeTimes) {
  for (const auto& [w, h_px] : {std::pair{270, 480}, std::pair{384, 512}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h_px));
    test::SceneHarness h(nullptr, {.width = w, .height = h_px, .render = true});
    ASSERT_TRUE(h.renderer());
    h.load();
    ASSERT_TRUE(h.run_until([] { return input_gate_open(); }, 3));
    h.run_seconds(1.5f);  // the menu's buttons are in
    expect_within("menu", measure(h, 120));

    ASSERT_TRUE(h.press("ButtonPlay"));
    ASSERT_TRUE(h.run_until([] { return at_step(0); }, 6));
    h.run_seconds(1.1f);
    expect_within("workshop at step 0", measure(h, 60));

    for (int s = 0; s <= 4; ++s) {
      ASSERT_TRUE(h.press("ButtonNext")) << s;
      ASSERT_TRUE(h.run_until([s] { return at_step(s + 1); }, 3)) << s;
    }
    h.run_seconds(1);
    ASSERT_TRUE(h.press("FingerButton_2"));
    ASSERT_TRUE(h.run_until([] { return at_step(7); }, 5));
    h.run_seconds(1.1f);
    expect_within("finger's close-up", measure(h, 60));
  }
}
