// Skeletal animation: the format is read or refused with a reason, poses sampled at exact times
// match values worked out by hand (the hierarchy, every timeline kind and curve), drawing follows
// the pose, loop against once, and initialize() replacing a skeleton mid-animation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"

using namespace eng;

namespace {

// root -> arm (1, 0) -> hand (0.5, 0); the hand's slot shows a 0.2 x 0.2 picture.
// "Wave" (2 s): root translate stepped to (0, 2) at 0.5; arm rotate linear 0 -> 90 over 1 s;
// hand scale flat Hermite 1 -> 2 over 1 s; arm2 rotate Hermite 0 -> 0 over 2 s with out tangent
// 4; the hand's colour alpha linear 1 -> 0 over 2 s; its picture switches to "shut" at 0.75.
constexpr const char* kRig = R"({
  "name": "Rig", "atlas": "Skeleton/Rig/Atlas", "size": [64, 64],
  "bones": [ {"name": "root"},
             {"name": "arm", "parent": "root", "x": 1},
             {"name": "hand", "parent": "arm", "x": 0.5},
             {"name": "arm2", "parent": "root", "y": -1, "rotation": 30, "scale": [2, 1]} ],
  "slots": [ {"name": "back", "bone": "arm2", "attachment": "dot"},
             {"name": "hand", "bone": "hand", "attachment": "open", "color": [1, 1, 1, 1]} ],
  "attachments": [ {"slot": "hand", "name": "open", "region": [0, 0, 32, 32], "width": 0.2, "height": 0.2},
                   {"slot": "hand", "name": "shut", "region": [32, 0, 32, 32], "width": 0.2, "height": 0.2},
                   {"slot": "back", "name": "dot", "region": [0, 32, 16, 16], "width": 0.1, "height": 0.1} ],
  "animations": {
    "Wave": {
      "bones": {
        "root": { "translate": [ {"time": 0, "value": [0, 0], "curve": "stepped"}, {"time": 0.5, "value": [0, 2]} ] },
        "arm":  { "rotate": [ {"time": 0, "value": 0}, {"time": 1, "value": 90} ] },
        "hand": { "scale": [ {"time": 0, "value": [1, 1], "curve": "hermite"}, {"time": 1, "value": [2, 2]} ] },
        "arm2": { "rotate": [ {"time": 0, "value": 0, "curve": "hermite", "out": 4}, {"time": 2, "value": 0, "in": 0} ] }
      },
      "slots": {
        "hand": { "color": [ {"time": 0, "value": [1, 1, 1, 1]}, {"time": 2, "value": [1, 1, 1, 0]} ],
                  "attachment": [ {"time": 0, "name": "open"}, {"time": 0.75, "name": "shut"} ] }
      }
    },
    "Still": { "duration": 1 }
  }
})";

constexpr const char* kOther = R"({
  "name": "Other", "atlas": "Skeleton/Other/Atlas",
  "bones": [ {"name": "base", "x": 3, "y": 4} ],
  "slots": [ {"name": "only", "bone": "base", "attachment": "pic"} ],
  "attachments": [ {"slot": "only", "name": "pic", "region": [0, 0, 8, 8], "width": 1, "height": 1} ],
  "animations": { "Spin": { "bones": { "base": { "rotate": [ {"time": 0, "value": 0}, {"time": 4, "value": 360} ] } } } }
})";

std::shared_ptr<SkeletonData> rig(const char* json, TexturePtr atlas) {
  std::string error;
  auto d = SkeletonData::parse(json, &error);
  EXPECT_TRUE(d) << error;
  if (!d) return nullptr;
  auto owned = std::make_shared<SkeletonData>(*d);
  owned->texture = std::move(atlas);
  return owned;
}

::testing::AssertionResult at(Vec2 got, Vec2 want, float eps = 1e-4f) {
  if (near(got.x, want.x, eps) && near(got.y, want.y, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y
                                       << ")";
}

Vec2 origin(const Skeleton& s, const char* bone) { return s.find_bone(bone)->world.apply({0, 0}); }

}  // namespace

TEST(SkeletonFormat, RefusesWhatItCannotUseAndSaysWhy) {
  struct Case {
    const char* what;
    std::string json;
    const char* reason;
  };
  const Case cases[] = {
      {"not JSON", "{ bones: ", "well-formed"},
      {"parent after child", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "not declared before"},
      {"twice", R"({"bones": [{"name": "a"}, {"name": "a"}]})", "twice"},
      {"slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "unknown bone"},
      {"region outside", R"({"size": [16, 16], "bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "attachments": [{"slot": "s", "name": "p", "region": [8, 8, 16, 4]}]})", "outside"},
      {"setup attachment unknown", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "q"}]})",
       "unknown attachment"},
      {"keys going back", R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"rotate":
          [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}}}}})", "go back"},
      {"unknown curve", R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"rotate":
          [{"time": 0, "value": 0, "curve": "bouncy"}]}}}}})", "unknown curve"},
      {"wrong channel count", R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"translate":
          [{"time": 0, "value": [1, 2, 3]}]}}}}})", "needs 2"},
      {"timeline on no bone", R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"z": {"rotate": []}}}}})",
       "unknown bone"},
      {"unknown timeline", R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"shear": []}}}}})",
       "unknown bone timeline"},
      {"attachment key unknown", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "animations": {"A": {"slots": {"s": {"attachment": [{"time": 0, "name": "nope"}]}}}}})", "unknown attachment"},
      {"number as text", R"({"bones": [{"name": "a", "x": "1"}]})", "not a number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(SkeletonData::parse(c.json, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  auto d = SkeletonData::parse(kRig, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->bones.size(), 4u);
  EXPECT_EQ(d->bones[2].parent, 1);
  EXPECT_FLOAT_EQ(d->animation("Wave")->duration, 2.f);  // the latest key
  EXPECT_FLOAT_EQ(d->animation("Still")->duration, 1.f);  // given
  EXPECT_EQ(d->slots[1].attachment, d->attachment_index(1, "open"));
}

// Every timeline kind and curve at exact times, against values worked out by hand.
TEST(SkeletonPose, SampledAtExactTimesMatchesHandWorkedValues) {
  auto d = rig(kRig, Texture::create(64, 64));
  Skeleton s(d);
  const SkeletonAnimationData& wave = *d->animation("Wave");
  struct Case {
    float t;
    float root_y, arm_deg, hand_scale, alpha;
    const char* picture;
  };
  // hand scale: 1 + (3s^2 - 2s^3) with s = t over the 1 s segment.
  const Case cases[] = {
      {0, 0, 0, 1, 1, "open"},
      {0.25f, 0, 22.5f, 1.15625f, 0.875f, "open"},
      {0.5f, 2, 45, 1.5f, 0.75f, "open"},  // the stepped key lands exactly at 0.5
      {0.75f, 2, 67.5f, 1.84375f, 0.625f, "shut"},
      {1, 2, 90, 2, 0.5f, "shut"},
      {3, 2, 90, 2, 0, "shut"},  // after the last key: the last values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("t = " + std::to_string(c.t));
    s.setup_pose();
    s.apply(wave, c.t);
    s.update_world();
    EXPECT_NEAR(s.find_bone("root")->y, c.root_y, 1e-5);
    EXPECT_NEAR(s.find_bone("arm")->rotation, c.arm_deg, 1e-4);
    EXPECT_NEAR(s.find_bone("hand")->scale_x, c.hand_scale, 1e-5);
    EXPECT_NEAR(s.find_slot("hand")->color.a, c.alpha, 1e-5);
    EXPECT_EQ(s.find_slot("hand")->attachment, d->attachment_index(1, c.picture));
    // The hand sits 0.5 along the turned arm, which stands 1 right of the root.
    const float a = c.arm_deg * 3.14159265f / 180.f;
    EXPECT_TRUE(at(origin(s, "hand"), {1 + 0.5f * std::cos(a), c.root_y + 0.5f * std::sin(a)}));
  }
}

TEST(SkeletonPose, HermiteTangentsShapeTheSegment) {
  // Over a 2 s span with out tangent 4 and in tangent 0 between two zero keys:
  // value = (u^3 - 2u^2 + u) * 2 * 4 with u = t / 2.
  auto d = rig(kRig, Texture::create(64, 64));
  Skeleton s(d);
  const std::pair<float, float> cases[] = {{0, 0}, {0.25f, 0.765625f}, {0.5f, 1.125f}, {1, 1}, {1.5f, 0.375f}, {2, 0}};
  for (auto [t, want] : cases) {
    s.setup_pose();
    s.apply(*d->animation("Wave"), t);
    EXPECT_NEAR(s.find_bone("arm2")->rotation, want, 1e-4) << "t = " << t;
  }
}

TEST(SkeletonPose, SetupPoseCarriesRotationAndScaleDownTheChain) {
  auto d = rig(kRig, Texture::create(64, 64));
  Skeleton s(d);
  // arm2 at (0, -1), turned 30 degrees and scaled (2, 1): its local (1, 0) lands 2 along 30 degrees.
  const Affine2D& w = s.find_bone("arm2")->world;
  EXPECT_TRUE(at(w.apply({1, 0}), {2 * std::cos(0.5235988f), -1 + 2 * std::sin(0.5235988f)}));
  EXPECT_TRUE(at(w.apply({0, 1}), {-std::sin(0.5235988f), -1 + std::cos(0.5235988f)}));
  EXPECT_TRUE(at(origin(s, "hand"), {1.5f, 0}));
}

// The drawn quads follow the pose: at 0.5 s the hand's picture is 1.5 times its size, turned 45
// degrees with the arm, on a hand at (1 + 0.5 cos 45, 2 + 0.5 sin 45), and 75 % opaque.
TEST(SkeletonPose, DrawnCornersFollowTheBonesThroughTheObject) {
  World world;
  GameObject* go = world.create("Rig");
  go->transform.local_position = {10, 20, 3};
  auto* anim = go->add<SkeletonAnimation>();
  auto atlas = Texture::create(64, 64);
  anim->skeleton_data = rig(kRig, atlas);
  anim->animation_name = "Wave";
  anim->initialize();
  anim->step(0.5f);
  DrawList list;
  anim->draw(list);
  ASSERT_EQ(list.items.size(), 1u);  // one item on the atlas for the whole skeleton
  EXPECT_EQ(list.items[0].texture, atlas.get());
  EXPECT_FLOAT_EQ(list.items[0].z, 3.f);
  ASSERT_EQ(list.items[0].vertex_count, 8u);  // the back dot, then the hand, in draw order
  const DrawVertex* hand = &list.verts[4];
  const float c = 0.70710678f, hx = 10 + 1 + 0.5f * c, hy = 20 + 2 + 0.5f * c, r = 0.15f * 1.41421356f;
  EXPECT_TRUE(at({hand[0].x, hand[0].y}, {hx, hy - r}));  // bottom-left corner turned to the bottom
  EXPECT_TRUE(at({hand[1].x, hand[1].y}, {hx + r, hy}));
  EXPECT_TRUE(at({hand[2].x, hand[2].y}, {hx, hy + r}));
  EXPECT_TRUE(at({hand[3].x, hand[3].y}, {hx - r, hy}));
  EXPECT_EQ(hand[0].a, 191);
  // "open" is the atlas's top-left quarter: u 0..0.5, v from 0.5 (bottom) to 0 (top).
  EXPECT_FLOAT_EQ(hand[0].u, 0.f);
  EXPECT_FLOAT_EQ(hand[2].u, 0.5f);
  EXPECT_FLOAT_EQ(hand[0].v, 0.5f);
  EXPECT_FLOAT_EQ(hand[2].v, 0.f);
}

// Stepped through real frames: the loop wraps to the same pose, once holds the last pose and
// reports completion; a cleared state stops advancing.
TEST(SkeletonPlay, LoopingWrapsWhilePlayingOnceHoldsTheEnd) {
  struct Case {
    bool loop;
    float arm_deg, alpha;
    bool complete;
  };
  const Case cases[] = {{true, 45, 0.75f, false}, {false, 90, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "loop" : "once");
    World world;
    GameObject* go = world.create("Rig");
    auto* anim = go->add<SkeletonAnimation>();
    anim->skeleton_data = rig(kRig, Texture::create(64, 64));
    anim->animation_name = "Wave";
    anim->loop = c.loop;
    anim->initialize();
    for (int i = 0; i < 150; ++i) world.run_frame(1 / 60.f);  // 2.5 s of a 2 s animation
    EXPECT_NEAR(anim->track_time(), c.loop ? 2.5f : 2.0f, c.loop ? 0.02f : 0.f);  // once stops at the end
    EXPECT_NEAR(anim->skeleton()->find_bone("arm")->rotation, c.arm_deg, 0.1f);
    EXPECT_NEAR(anim->skeleton()->find_slot("hand")->color.a, c.alpha, 0.01f);
    EXPECT_EQ(anim->complete(), c.complete);
  }
}

TEST(SkeletonPlay, ClearedOrHiddenNothingAdvances) {
  World world;
  GameObject* go = world.create("Rig");
  auto* anim = go->add<SkeletonAnimation>();
  anim->skeleton_data = rig(kRig, Texture::create(64, 64));
  anim->animation_name = "Wave";
  anim->initialize();
  for (int i = 0; i < 30; ++i) world.run_frame(1 / 60.f);
  go->set_active(false);
  for (int i = 0; i < 30; ++i) world.run_frame(1 / 60.f);
  EXPECT_NEAR(anim->track_time(), 0.5f, 1e-3);
  go->set_active(true);
  anim->clear_state();
  const float arm = anim->skeleton()->find_bone("arm")->rotation;
  for (int i = 0; i < 30; ++i) world.run_frame(1 / 60.f);
  EXPECT_EQ(anim->playing(), nullptr);
  EXPECT_FLOAT_EQ(anim->skeleton()->find_bone("arm")->rotation, arm);  // the pose it had
}

// Re-initialising mid-animation with other data: the old skeleton is gone (its data freed), the
// new one starts its own animation at time 0 and only its picture is drawn.
TEST(SkeletonPlay, ReinitialisingMidAnimationReplacesTheSkeletonCleanly) {
  World world;
  GameObject* go = world.create("Rig");
  auto* anim = go->add<SkeletonAnimation>();
  std::shared_ptr<SkeletonData> first = rig(kRig, Texture::create(64, 64));
  std::weak_ptr<SkeletonData> first_alive = first;
  anim->skeleton_data = std::move(first);
  anim->animation_name = "Wave";
  anim->loop = false;
  anim->initialize();
  for (int i = 0; i < 45; ++i) world.run_frame(1 / 60.f);
  ASSERT_NEAR(anim->track_time(), 0.75f, 1e-3);

  auto other_atlas = Texture::create(8, 8);
  anim->clear_state();
  anim->skeleton_data = rig(kOther, other_atlas);
  anim->animation_name = "Spin";
  anim->loop = true;
  anim->initialize();
  EXPECT_TRUE(first_alive.expired());
  EXPECT_EQ(anim->skeleton()->bones().size(), 1u);
  EXPECT_EQ(anim->playing()->name, "Spin");
  EXPECT_FLOAT_EQ(anim->track_time(), 0.f);
  EXPECT_FALSE(anim->complete());
  for (int i = 0; i < 60; ++i) world.run_frame(1 / 60.f);
  EXPECT_NEAR(anim->skeleton()->find_bone("base")->rotation, 90.f, 0.5f);  // 1 s of 360 in 4 s
  DrawList list;
  anim->draw(list);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].texture, other_atlas.get());
  EXPECT_EQ(list.quad_count, 1);
  EXPECT_TRUE(at({(list.verts[0].x + list.verts[2].x) / 2, (list.verts[0].y + list.verts[2].y) / 2}, {3, 4}));
}

TEST(SkeletonPlay, UnknownAnimationNameShowsTheSetupPose) {
  World world;
  auto* anim = world.create("Rig")->add<SkeletonAnimation>();
  anim->skeleton_data = rig(kRig, Texture::create(64, 64));
  anim->animation_name = "Dance";
  anim->initialize();
  for (int i = 0; i < 10; ++i) world.run_frame(1 / 60.f);
  EXPECT_EQ(anim->playing(), nullptr);
  EXPECT_TRUE(at(anim->skeleton()->find_bone("hand")->world.apply({0, 0}), {1.5f, 0}));
  EXPECT_TRUE(log_has("Skeleton: Rig has no animation named Dance"));
  DrawList list;
  anim->draw(list);
  EXPECT_EQ(list.quad_count, 2);
}
