// The per-world Animate hook and the list of joined components, in the order they joined.
#include "engine/anim/animate_phase.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace eng {
namespace {

struct Entry {
  Component* component;
  AnimateStepped* stepped;
};

// Joined components of every world.
std::vector<Entry>& live() {
  static std::vector<Entry> list;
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
  ~HookGuard() { std::erase(hooked(), world); }
};

void step_world(World& w) {
  const float dt = w.time().delta;
  // By index: a step may enable another component, which joins at the end.
  for (size_t i = 0; i < live().size(); ++i) {
    const Entry e = live()[i];
    if (&e.component->game_object().world() == &w && e.component->is_active_and_enabled()) e.stepped->animate(dt);
  }
}

}  // namespace

AnimateStepped::~AnimateStepped() { leave_animate(); }

void AnimateStepped::install(World& world) {
  if (std::find(hooked().begin(), hooked().end(), &world) != hooked().end()) return;
  hooked().push_back(&world);
  auto guard = std::make_shared<HookGuard>(&world);
  World* w = &world;
  world.add_hook(Phase::Animate, [w, guard] { step_world(*w); });
}

void AnimateStepped::join_animate(Component& self) {
  install(self.game_object().world());
  auto& l = live();
  if (std::none_of(l.begin(), l.end(), [&](const Entry& e) { return e.stepped == this; }))
    l.push_back({&self, this});
}

void AnimateStepped::leave_animate() {
  std::erase_if(live(), [&](const Entry& e) { return e.stepped == this; });
}

}  // namespace eng
