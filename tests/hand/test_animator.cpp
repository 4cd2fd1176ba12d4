// The animation state machine on a bare object: triggers and their consumption, any-state and
// from-state transitions, the end pose of a clip, looping, the enabled flag and child paths.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

using namespace eng;

namespace {

constexpr float kStep = 1 / 60.f;

// Two states: "Rest" holds x at 0; "Go" moves x from 0 to 2 over one second and y to 1.
std::shared_ptr<AnimatorController> two_states(bool go_loops = false) {
  auto c = std::make_shared<AnimatorController>();
  auto rest = std::make_shared<AnimationClip>();
  rest->name = "Rest";
  rest->add(AnimProperty::LocalPositionX, Curve{{0, 0, 0, 0}});
  auto go = std::make_shared<AnimationClip>();
  go->name = "Go";
  go->loop = go_loops;
  go->add(AnimProperty::LocalPositionX, Curve::linear(0, 0, 1, 2)).add(AnimProperty::LocalPositionY, Curve::ease(0, 0, 1, 1));
  c->states = {{"Rest", rest}, {"Go", go}};
  c->triggers = {"Go", "Rest"};
  c->transitions = {{"", "Go", "Go"}, {"Go", "Rest", "Rest"}};
  return c;
}

struct AnimatorTest : ::testing::Test {
  World world;
  GameObject* obj = world.create("Thing");
  Animator* anim = obj->add<Animator>();
  void SetUp() override {
    anim->controller = two_states();
    world.run_frame(kStep);  // the first step enters the entry state
  }
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) world.run_frame(kStep);
  }
  float x() const { return obj->transform.local_position.x; }
};

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
  EXPECT_EQ(anim->state(), "Rest");
  anim->set_trigger("Go");
  EXPECT_TRUE(anim->is_trigger_set("Go"));
  world.run_frame(kStep);
  EXPECT_EQ(anim->state(), "Go");
  EXPECT_FALSE(anim->is_trigger_set("Go"));
  // The first frame in the new state already plays one step of it.
  EXPECT_NEAR(x(), 2 * kStep, 1e-5f);
}

TEST_F(AnimatorTest, TriggerWithNoTransitionStaysSetUntilReset) {
  anim->set_trigger("Rest");  // only leads out of "Go"
  run(0.5f);
  EXPECT_EQ(anim->state(), "Rest");
  EXPECT_TRUE(anim->is_trigger_set("Rest"));
  anim->reset_trigger("Rest");
  EXPECT_FALSE(anim->is_trigger_set("Rest"));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotReenterItsOwnState) {
  anim->set_trigger("Go");
  run(0.5f);
  const float half = x();
  anim->set_trigger("Go");
  run(0.25f);
  EXPECT_EQ(anim->state(), "Go");
  EXPECT_GT(x(), half) << "the clip restarted instead of playing on";
  EXPECT_TRUE(anim->is_trigger_set("Go"));
}

TEST_F(AnimatorTest, NonLoopingClipEndsOnItsLastPoseAndLeavesTheTransformAlone) {
  anim->set_trigger("Go");
  run(1.5f);
  EXPECT_TRUE(anim->finished());
  EXPECT_FLOAT_EQ(x(), 2);
  EXPECT_FLOAT_EQ(obj->transform.local_position.y, 1);
  obj->transform.local_position.x = -3;  // someone else moves it after the clip ended
  run(0.2f);
  EXPECT_FLOAT_EQ(x(), -3);
  // Leaving and entering again plays from the start.
  anim->set_trigger("Rest");
  world.run_frame(kStep);
  EXPECT_FLOAT_EQ(x(), 0);
  anim->set_trigger("Go");
  world.run_frame(kStep);
  EXPECT_FALSE(anim->finished());
  EXPECT_NEAR(x(), 2 * kStep, 1e-5f);
}

TEST_F(AnimatorTest, LoopingClipWraps) {
  anim->controller = two_states(/*go_loops=*/true);
  anim->set_trigger("Go");
  run(1.25f);
  EXPECT_FALSE(anim->finished());
  EXPECT_NEAR(x(), 0.5f, 0.02f);
}

TEST_F(AnimatorTest, DisabledItNeitherWritesNorAdvances) {
  anim->set_trigger("Go");
  run(0.5f);
  const float t = anim->state_time();
  const float at = x();
  anim->set_enabled(false);
  obj->transform.local_position.x = 7;
  anim->set_trigger("Rest");
  run(2);
  EXPECT_FLOAT_EQ(x(), 7);
  EXPECT_FLOAT_EQ(anim->state_time(), t);
  EXPECT_EQ(anim->state(), "Go");
  EXPECT_TRUE(anim->is_trigger_set("Rest"));
  // Enabled again, the pending trigger is taken on the next step.
  anim->set_enabled(true);
  world.run_frame(kStep);
  EXPECT_EQ(anim->state(), "Rest");
  EXPECT_FLOAT_EQ(x(), 0);
  EXPECT_GT(at, 0);
}

TEST_F(AnimatorTest, InactiveObjectStopsTheClock) {
  anim->set_trigger("Go");
  run(0.5f);
  const float t = anim->state_time();
  obj->set_active(false);
  run(1);
  EXPECT_FLOAT_EQ(anim->state_time(), t);
  obj->set_active(true);
  world.run_frame(kStep);
  EXPECT_NEAR(anim->state_time(), t + kStep, 1e-5f);
}

TEST_F(AnimatorTest, UnknownTriggerIsIgnoredAndLoggedOnce) {
  log_clear();
  anim->set_trigger("Nope");
  anim->set_trigger("Nope");
  EXPECT_FALSE(anim->is_trigger_set("Nope"));
  int lines = 0;
  for (const std::string& l : log_lines()) lines += l == "Animator: no trigger named Nope";
  EXPECT_EQ(lines, 1);
}

TEST(AnimatorPaths, CurvesDriveNamedDescendantsScaleAndRotation) {
  World world;
  GameObject* root = world.create("Root");
  GameObject* arm = world.create("Arm", root);
  GameObject* hand = world.create("Hand", arm);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Wave";
  clip->add(AnimProperty::RotationZDegrees, Curve::linear(0, 0, 1, 90), "Arm/Hand")
      .add(AnimProperty::LocalScaleX, Curve::linear(0, 1, 1, 3), "Arm")
      .add(AnimProperty::LocalScaleY, Curve::linear(0, 1, 1, 2), "Arm")
      .add(AnimProperty::LocalPositionZ, Curve::linear(0, 0, 1, -4))
      .add(AnimProperty::LocalPositionX, Curve::linear(0, 0, 1, 1), "Arm/Missing");
  auto c = std::make_shared<AnimatorController>();
  c->states = {{"Wave", clip, 0.5f}};  // half speed: two seconds to the end
  Animator* a = root->add<Animator>();
  a->controller = c;
  for (int i = 0; i < 240; ++i) world.run_frame(kStep);
  EXPECT_TRUE(a->finished());
  EXPECT_NEAR(hand->transform.local_rotation.z_angle(), 3.14159265f / 2, 1e-4f);
  EXPECT_FLOAT_EQ(arm->transform.local_scale.x, 3);
  EXPECT_FLOAT_EQ(arm->transform.local_scale.y, 2);
  EXPECT_FLOAT_EQ(root->transform.local_position.z, -4);
  EXPECT_FLOAT_EQ(arm->transform.local_position.x, 0);
}

TEST(AnimatorHook, EachWorldStepsOnlyItsOwnAnimators) {
  auto c = two_states();
  World first;
  Animator* a = first.create("A")->add<Animator>();
  a->controller = c;
  {
    World second;  // current while it lives
    Animator* b = second.create("B")->add<Animator>();
    b->controller = c;
    b->set_trigger("Go");
    a->set_trigger("Go");
    second.run_frame(0.25f);  // enters the entry state
    second.run_frame(0.25f);
    EXPECT_EQ(b->state(), "Go");
    EXPECT_EQ(a->state(), "");
  }
  // A world built after one was destroyed gets its hook again.
  first.run_frame(0.25f);
  EXPECT_EQ(a->state(), "Rest");
  first.run_frame(0.25f);
  EXPECT_EQ(a->state(), "Go");
  World third;
  Animator* d = third.create("D")->add<Animator>();
  d->controller = c;
  third.run_frame(0.25f);
  EXPECT_EQ(d->state(), "Rest");
}

}  // namespace
