// Animator stepping, triggers and transitions; the Animate phase (animate_phase.h) steps every
// enabled animator on an active object once per frame.
#include "engine/anim/animator.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

int AnimatorController::state_index(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::trigger_index(std::string_view name) const {
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i] == name) return static_cast<int>(i);
  return -1;
}

// The copy shares the controller and resumes at the same state, clip time and pending triggers.
// The flags in triggers_ keep their meaning because they are indexed by that same controller's
// trigger list.
Animator::Animator(const Animator& o)
    : Cloneable<Animator>(o), AnimateStepped(o), controller(o.controller), state_(o.state_), time_(o.time_),
      finished_(o.finished_), triggers_(o.triggers_) {}

Animator::~Animator() = default;

void Animator::install(World& world) { AnimateStepped::install(world); }

void Animator::on_enable() { join_animate(*this); }

void Animator::on_disable() { leave_animate(); }

void Animator::set_trigger(std::string_view name) {
  const int i = controller ? controller->trigger_index(name) : -1;
  if (i < 0) {
    log_once("anim-trigger:" + std::string(name), "Animator: no trigger named " + std::string(name));
    return;
  }
  // Sized on first use: new slots start unset and flags already raised are kept. Until then the
  // vector is empty, which is why the other readers check the index against its size.
  triggers_.resize(controller->triggers.size(), 0);
  triggers_[static_cast<size_t>(i)] = 1;
}

void Animator::reset_trigger(std::string_view name) {
  const int i = controller ? controller->trigger_index(name) : -1;
  if (i < 0) {
    log_once("anim-trigger:" + std::string(name), "Animator: no trigger named " + std::string(name));
    return;
  }
  if (static_cast<size_t>(i) < triggers_.size()) triggers_[static_cast<size_t>(i)] = 0;
}

bool Animator::is_trigger_set(std::string_view name) const {
  const int i = controller ? controller->trigger_index(name) : -1;
  return i >= 0 && static_cast<size_t>(i) < triggers_.size() && triggers_[static_cast<size_t>(i)];
}

// Returns a reference, so the empty answer has to be a static string that outlives the call.
const std::string& Animator::state() const {
  static const std::string none;
  if (!controller || state_ < 0 || static_cast<size_t>(state_) >= controller->states.size()) return none;
  return controller->states[static_cast<size_t>(state_)].name;
}

// Leaves pending triggers alone, so the next step may still take a transition out of this state.
void Animator::play(std::string_view state_name) {
  const int i = controller ? controller->state_index(state_name) : -1;
  if (i < 0) return;
  enter(i);
  write_pose();
}

// Indexes states with state_ unchecked, so the caller must have made sure that it is in range, as
// step does.
int Animator::pick_transition() {
  const auto& c = *controller;
  const std::string& here = c.states[static_cast<size_t>(state_)].name;
  // Two passes: any-state transitions, then the present state's own.
  for (int pass = 0; pass < 2; ++pass)
    for (const AnimatorTransition& t : c.transitions) {
      const bool any = t.from.empty();
      if (any != (pass == 0)) continue;
      if (!any && t.from != here) continue;
      if (any && t.to == here && !t.to_self) continue;
      const int trig = c.trigger_index(t.trigger);
      if (trig < 0 || static_cast<size_t>(trig) >= triggers_.size() || !triggers_[static_cast<size_t>(trig)]) continue;
      const int to = c.state_index(t.to);
      if (to < 0) {
        log_once("anim-state:" + t.to, "Animator: transition to unknown state " + t.to);
        continue;
      }
      // Consumed only once the target state is known to exist; a transition to an unknown state
      // leaves the trigger set for a later match.
      triggers_[static_cast<size_t>(trig)] = 0;
      return to;
    }
  return -1;
}

void Animator::enter(int state) {
  state_ = state;
  time_ = 0;
  finished_ = false;
}

void Animator::write_pose() {
  const AnimatorState& s = controller->states[static_cast<size_t>(state_)];
  if (!s.clip) return;
  if (s.clip->loop) {
    s.clip->sample(transform(), time_);
    return;
  }
  if (finished_) return;
  const float len = s.clip->length();
  // With a clip of 1.0 s, a step that lands on 1.03 samples at 1.0, so overshoot never reaches a
  // non-looping clip.
  if (time_ >= len) {
    s.clip->sample(transform(), len);  // the exact last pose, once
    finished_ = true;
    return;
  }
  s.clip->sample(transform(), time_);
}

void Animator::step(float dt) {
  if (!controller || controller->states.empty()) return;
  // The step that enters state 0 looks at no transitions, so a trigger set beforehand waits for
  // the next step.
  if (state_ < 0 || static_cast<size_t>(state_) >= controller->states.size()) enter(0);
  else if (const int to = pick_transition(); to >= 0) enter(to);
  // Runs after any transition, so the new state's speed applies and its first pose here is already
  // one step in: dt 0.02 at speed 1.5 samples at 0.03.
  time_ += dt * controller->states[static_cast<size_t>(state_)].speed;
  write_pose();
}

}  // namespace eng
