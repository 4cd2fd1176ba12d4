// The Animate phase of a world: components that pose something every frame (animators,
// skeletons) join a list that one hook per world steps after the frame tasks and before
// rendering. Leans on engine/core World hooks.
#pragma once
#include "engine/core/object.h"

namespace eng {

class World;

// Mixed into a component that is stepped in the Animate phase. While joined, animate(dt) is
// called once per frame with the scaled frame time, if the component is enabled on an active
// object. Components leave the list when destroyed.
class AnimateStepped {
 public:
  AnimateStepped() = default;
  AnimateStepped(const AnimateStepped&) {}  // a copy is not joined until it is enabled
  AnimateStepped& operator=(const AnimateStepped&) = delete;
  virtual ~AnimateStepped();
  virtual void animate(float dt) = 0;

  // Hooks the stepping of this world's joined components into its Animate phase. Idempotent.
  static void install(World& world);

 protected:
  // Joins the list in the world of `self` (the component this is mixed into). Idempotent.
  void join_animate(Component& self);
  void leave_animate();
};

}  // namespace eng
