// SkeletonAnimation: the component that plays a skeletal animation on its object. It holds the
// skeleton data, the name of the animation to play and its loop flag; initialize() replaces the
// posed skeleton with a fresh one of the data and starts the named animation. It is posed in the
// world's Animate phase and drawn through the renderer like every sprite (one item per skeleton
// on its atlas). Leans on skeleton.h, animate_phase.h and engine/render.
#pragma once
#include <memory>
#include <string>

#include "engine/anim/animate_phase.h"
#include "engine/anim/skeleton.h"
#include "engine/render/renderable.h"

namespace eng {

class SkeletonAnimation : public Cloneable<SkeletonAnimation, Renderable>, public AnimateStepped {
 public:
  SkeletonDataPtr skeleton_data;  // shared, read-only
  std::string animation_name;    // played by initialize()
  bool loop = true;              // false: the animation plays once and holds its last pose
  float time_scale = 1;          // animation seconds per second of scaled frame time
  Color color = Color::white();  // multiplies every slot's colour

  SkeletonAnimation() = default;
  SkeletonAnimation(const SkeletonAnimation& o);

  // Drops the playing animation: nothing advances until the next initialize(); the skeleton
  // keeps the pose it has.
  void clear_state();
  // Replaces the posed skeleton with a new one of skeleton_data in its setup pose (none when
  // skeleton_data is none), then plays animation_name from time 0 with the loop flag as it is
  // now, posing its first frame at once. An unknown name is logged once and leaves the setup pose.
  // The atlas is the data's texture, or else loaded by its path at the first step, so a skeleton
  // that is never shown costs no picture.
  void initialize();

  // The skeleton being shown, or none before initialize() or without data.
  const Skeleton* skeleton() const { return skeleton_.get(); }
  // The animation playing, or none.
  const SkeletonAnimationData* playing() const { return playing_; }
  // Seconds the present animation has played (a loop's time is not wrapped; once stops at the end).
  float track_time() const { return time_; }
  // True once an animation played without loop has reached its end (it holds the last pose).
  bool complete() const { return complete_; }

  // Advances the animation by dt seconds and poses the skeleton (the Animate phase does this).
  void step(float dt);
  void animate(float dt) override { step(dt); }

  void on_enable() override;
  void on_disable() override;
  void draw(DrawList& out) const override;

 private:
  void pose();

  std::unique_ptr<Skeleton> skeleton_;
  TexturePtr atlas_;
  const SkeletonAnimationData* playing_ = nullptr;  // belongs to skeleton_'s data
  bool playing_loop_ = true;
  float time_ = 0;
  bool complete_ = false;
};

}  // namespace eng
