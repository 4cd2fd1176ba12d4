// SkeletonAnimation: the play state of one track, posing and drawing.
#include "engine/anim/skeleton_animation.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/resources.h"

namespace eng {

// Only the authored settings are copied. The copy has no skeleton, atlas or running animation and
// draws nothing until initialize() is called on it.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& o)
    : Cloneable<SkeletonAnimation, Renderable>(o), AnimateStepped(o), skeleton_data(o.skeleton_data),
      animation_name(o.animation_name), loop(o.loop), time_scale(o.time_scale), color(o.color) {}

void SkeletonAnimation::clear_state() {
  playing_ = nullptr;
  time_ = 0;
  complete_ = false;
}

void SkeletonAnimation::initialize() {
  // Clearing comes first because playing_ points into data that the old skeleton helps keep alive.
  clear_state();
  skeleton_.reset();
  atlas_.reset();
  if (!skeleton_data) return;
  skeleton_ = std::make_unique<Skeleton>(skeleton_data);
  atlas_ = skeleton_data->texture;  // or loaded by path at the first step: only once it is shown
  if (!animation_name.empty()) {
    playing_ = skeleton_data->animation(animation_name);
    if (!playing_)
      log_once("skeleton-anim:" + skeleton_data->name + "/" + animation_name,
               "Skeleton: " + skeleton_data->name + " has no animation named " + animation_name);
  }
  // The flag is latched here, so changing loop during play takes effect at the next initialize().
  playing_loop_ = loop;
  pose();
}

void SkeletonAnimation::pose() {
  if (!skeleton_ || !playing_) return;
  float t = time_;
  const float d = playing_->duration;
  if (playing_loop_) {
    // Only the local t wraps; time_ keeps growing. With a duration of 2, a time of 5 samples at 1.
    // A zero duration is left alone because fmod by zero gives NaN.
    if (d > 0) t = std::fmod(time_, d);
  } else if (time_ >= d) {
    t = time_ = d;
    complete_ = true;
  }
  // apply() touches keyed channels only, so starting from the setup pose makes the result depend
  // on t alone and not on earlier frames.
  skeleton_->setup_pose();
  skeleton_->apply(*playing_, t);
  skeleton_->update_world();
}

void SkeletonAnimation::step(float dt) {
  // This stands before the early return so that a skeleton with no animation, or a finished one,
  // still gets its picture.
  if (skeleton_ && !atlas_ && !skeleton_data->atlas.empty()) atlas_ = Resources::texture(skeleton_data->atlas);
  if (!skeleton_ || !playing_ || complete_) return;
  time_ += dt * time_scale;
  pose();
}

void SkeletonAnimation::on_enable() { join_animate(*this); }
void SkeletonAnimation::on_disable() { leave_animate(); }

void SkeletonAnimation::draw(DrawList& out) const {
  if (!skeleton_) return;
  skeleton_->draw(out, atlas_.get(), transform().world_matrix(), color, sorting_layer, order);
}

}  // namespace eng
