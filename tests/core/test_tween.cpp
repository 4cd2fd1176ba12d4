// The tween ramp: frame counts and last values for each end rule, in both directions.
#include <gtest/gtest.h>

#include "engine/core/tween.h"

namespace {

struct Case {
  const char* what;
  float from, to, rate, dt;
  eng::End rule;
  int frames;   // steps taken before the rule ends the ramp
  float last;   // value after the last step
};

TEST(Tween, FrameCountsAndLastValueFollowTheEndRule) {
  const Case cases[] = {
      // forty steps of 1.5/60 sum to just under 1 in float: the slide takes a 41st frame
      {"slide at 1.5/s, 60 fps", 0, 1, 1.5f, 1 / 60.f, eng::End::Reached, 41, 1.025f},
      {"quarter steps reach 1 exactly", 0, 1, 1, 0.25f, eng::End::Reached, 4, 1.0f},
      {"quarter steps passing 1 take one more", 0, 1, 1, 0.25f, eng::End::Passed, 5, 1.25f},
      {"down to 0 in quarters", 1, 0, 1, 0.25f, eng::End::Reached, 4, 0.0f},
      {"down past 0", 1, 0, 1, 0.25f, eng::End::Passed, 5, -0.25f},
      {"thirds overshoot by the last step", 0, 1, 1, 0.3f, eng::End::Reached, 4, 1.2f},
      {"already at the end", 1, 1, 1, 0.1f, eng::End::Reached, 0, 1.0f},
  };
  for (const Case& c : cases) {
    eng::Ramp r(c.from, c.to, c.rate, c.rule);
    int n = 0;
    while (r.step(c.dt)) ++n;
    EXPECT_EQ(n, c.frames) << c.what;
    EXPECT_NEAR(r.value(), c.last, 1e-4f) << c.what;
    EXPECT_FALSE(r.step(c.dt)) << c.what << ": an ended ramp stays ended";
  }
}

TEST(Tween, DoubleRampAccumulatesInDouble) {
  // Ten steps of 0.1 sum to 0.9999999999999999 in double, so the end comes one frame later.
  eng::RampD fade(0, 1, 1.0, eng::End::Reached);
  int n = 0;
  while (fade.step(0.1)) ++n;
  EXPECT_EQ(n, 11);
  EXPECT_GT(fade.value(), 1.0);
}

}  // namespace
