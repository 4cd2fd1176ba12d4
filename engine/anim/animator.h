// The animation state machine: states that play clips (clip.h), named triggers, and transitions
// taken when their trigger is set. An Animator component plays one controller on its object's
// transform tree, stepped in the world's Animate phase (after frame tasks, before rendering).
// Leans on engine/core World hooks and Component enable/disable.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animate_phase.h"
#include "engine/anim/clip.h"
#include "engine/core/object.h"

namespace eng {

class World;

struct AnimatorState {
  std::string name;
  ClipPtr clip;     // none: the state writes nothing
  float speed = 1;  // clip seconds per second of scaled frame time
};

// Taken when `trigger` is set while the machine is in `from` (empty: in any state). Taking it
// consumes the trigger. An any-state transition never re-enters the state the machine is in
// unless to_self is true, so a trigger that leads to the present state stays set.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string trigger;
  bool to_self = false;
};

// Authored data, shared by every Animator that plays it. states[0] is the entry state.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // any-state ones are tried first, then in order
  std::vector<std::string> triggers;

  int state_index(std::string_view name) const;    // -1 if there is none of that name
  int trigger_index(std::string_view name) const;  // -1 if there is none of that name
};

class Animator : public Cloneable<Animator>, public AnimateStepped {
 public:
  std::shared_ptr<const AnimatorController> controller;

  Animator() = default;
  Animator(const Animator& o);
  ~Animator() override;

  // Triggers by name. A name the controller does not declare is ignored and logged once.
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool is_trigger_set(std::string_view name) const;

  // The state being played; empty before the first step. The name belongs to the controller.
  const std::string& state() const;
  // Clip seconds the present state has played (frame time multiplied by the state's speed).
  float state_time() const { return time_; }
  // True once a non-looping clip has reached its end; it then holds the last pose it wrote and
  // leaves the transform to other code until another state is entered.
  bool finished() const { return finished_; }

  // Jumps into a state now (time 0) and writes its first pose. Unknown names are ignored.
  void play(std::string_view state_name);
  // One step of `dt` seconds: takes at most one transition (its new state starts at time 0),
  // advances the clock and writes the pose. The Animate hook calls this for every animator that
  // is enabled on an active object; disabled or inactive, nothing advances or is written.
  void step(float dt);
  void animate(float dt) override { step(dt); }

  // Hooks the stepping of this world's animators into its Animate phase. Idempotent; an enabled
  // Animator does it by itself, so the call is only needed to fix the hook's place early.
  static void install(World& world);

  void on_enable() override;
  void on_disable() override;

 private:
  void enter(int state);
  void write_pose();
  int pick_transition();

  int state_ = -1;
  float time_ = 0;
  bool finished_ = false;
  std::vector<char> triggers_;  // by trigger index of the controller
};

}  // namespace eng
