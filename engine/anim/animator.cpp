// Animator stepping, triggers and transitions, and the per-world Animate hook that steps every
// enabled animator on an active object once per frame.
#include "engine/anim/animator.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Animators enabled on active objects, in the order they became so (all worlds).
std::vector<Animator*>& live() {
  static std::vector<Animator*> list;
  return list;
}

// Worlds whose Animate hook is in place. The hook holds a guard that takes its world off this
// list when the world destroys its hooks, so a later world at the same address gets its own.
std::vector<World*>& hooked() {
  static std::vector<World*> list;
  return list;
}

struct HookGuard {
  explicit HookGuard(World* w) : world(w) {}
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
  World* world;
  ~HookGuard() {
    auto& h = hooked();
    h.erase(std::remove(h.begin(), h.end(), world), h.end());
  }
};

void step_world(World& w) {
  const float dt = w.time().delta;
  // By index: a step writes transforms only, but stay safe if the list grows meanwhile.
  for (size_t i = 0; i < live().size(); ++i) {
    Animator* a = live()[i];
    if (&a->game_object().world() == &w && a->is_active_and_enabled()) a->step(dt);
  }
}

}  // namespace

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

Animator::Animator(const Animator& o)
    : Cloneable<Animator>(o), controller(o.controller), state_(o.state_), time_(o.time_),
      finished_(o.finished_), triggers_(o.triggers_) {}

Animator::~Animator() {
  auto& l = live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Animator::install(World& world) {
  if (std::find(hooked().begin(), hooked().end(), &world) != hooked().end()) return;
  hooked().push_back(&world);
  auto guard = std::make_shared<HookGuard>(&world);
  World* w = &world;
  world.add_hook(Phase::Animate, [w, guard] { step_world(*w); });
}

void Animator::on_enable() {
  install(game_object().world());
  if (std::find(live().begin(), live().end(), this) == live().end()) live().push_back(this);
}

void Animator::on_disable() {
  auto& l = live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Animator::set_trigger(std::string_view name) {
  const int i = controller ? controller->trigger_index(name) : -1;
  if (i < 0) {
    log_once("anim-trigger:" + std::string(name), "Animator: no trigger named " + std::string(name));
    return;
  }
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

const std::string& Animator::state() const {
  static const std::string none;
  if (!controller || state_ < 0 || static_cast<size_t>(state_) >= controller->states.size()) return none;
  return controller->states[static_cast<size_t>(state_)].name;
}

void Animator::play(std::string_view state_name) {
  const int i = controller ? controller->state_index(state_name) : -1;
  if (i < 0) return;
  enter(i);
  write_pose();
}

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
  if (time_ >= len) {
    s.clip->sample(transform(), len);  // the exact last pose, once
    finished_ = true;
    return;
  }
  s.clip->sample(transform(), time_);
}

void Animator::step(float dt) {
  if (!controller || controller->states.empty()) return;
  if (state_ < 0 || static_cast<size_t>(state_) >= controller->states.size()) enter(0);
  else if (const int to = pick_transition(); to >= 0) enter(to);
  time_ += dt * controller->states[static_cast<size_t>(state_)].speed;
  write_pose();
}

}  // namespace eng
