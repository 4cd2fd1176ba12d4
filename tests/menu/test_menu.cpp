#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/scene_harness.h"

using namespace eng;

TEST(MenuShots, Portrait) {
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1280, 720}}) {
    test::SceneHarness hs(nullptr, {.width = w, .height = h, .render = true});
    hs.load();
    for (int i = 0; i < 50; ++i) hs.world.run_frame(0.1f);
    EXPECT_TRUE(hs.screenshot("menu_" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
  }
}
