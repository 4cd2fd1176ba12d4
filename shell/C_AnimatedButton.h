// The behaviour every on-screen button shares: slide in from beyond the screen edge (IEMuve,
// one second, keys rewritten before each slide so a button sent away mid-slide leaves from where
// it is), park far outside, ignore presses while the input gate is closed, and answer a press
// with a squash-and-pop (IEScale) and a click. A button takes presses only while it is in view
// (slid in and not sent away or parked since) and its screen is on stage; parked buttons can
// come into sight when the screen changes shape, and a press there must not close the gate for a
// screen that is not running. Each button class gives its own row of values (ButtonDef) and its
// action.
#pragma once
#include <utility>

#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/input/pointer_handler.h"
#include "shell/ports.h"

struct ButtonDef {
  enum class Axis { X, Y };
  Axis axis = Axis::X;       // the slide writes (curve(t), y, 0) or (0, curve(t), 0)
  float in_from = 0.2f;      // f_ActivButton keys: time 0 -> time 1
  float in_to = -0.15f;
  float out_to = 0.2f;       // f_DiactivButton: current -> this
  float park = 0.7f;         // f_RestartPos
  bool pulse = true;         // has IEScale
  int click = 4;             // click index of the sound manager
  bool act_at_end = false;   // the action runs when IEScale ends instead of at the press
  bool keep_cross = false;   // a slide on y keeps the local x instead of writing 0
};

class C_AnimatedButton : public eng::Component, public ButtonPort, public eng::PointerHandler {
 public:
  eng::Curve ac_muve = eng::Curve::ease(0, 0.2f, 1, -0.15f);  // local x (or y) over the slide's 0..1 s
  eng::Ref<eng::GameObject> mt_trans;                          // the button's transform (its own object)
  // The root of the screen the button belongs to, where the button hangs elsewhere (the workshop
  // for its navigation buttons, which hang under the screen anchors): while it is hidden the
  // button takes no press. None: the button's own place in the tree decides.
  eng::Ref<eng::GameObject> mg_stage;

  explicit C_AnimatedButton(ButtonDef def) : def_(def) {}
  const ButtonDef& def() const { return def_; }

  void awake() override;
  void f_ActivButton() override;
  void f_DiactivButton() override;
  void f_RestartPos() override;
  void on_press() override;
  // True while a press would be taken: the input gate is open, the button is in view and its
  // stage is shown.
  bool takes_press() const;
  // Slid in and not sent away or parked since (authored buttons start out of view).
  bool in_view() const { return in_view_; }
  // The screen changed shape under a button in view: a button whose resting place is worked out
  // from its parent's place heads for the new one (at once when it rests, by the rest of its
  // slide when sliding in). The parent is placed again first, by whoever owns it.
  void f_FollowParent();
  eng::Task IEMuve();
  eng::Task IEScale();

 protected:
  // The row's action; runs at the press or, with act_at_end, when the pulse ends.
  virtual void action() = 0;
  // Keys of the slide in, computed at each slide (some menu buttons follow their parent's x).
  virtual std::pair<float, float> in_keys() const { return {def_.in_from, def_.in_to}; }
  eng::Transform& trans() const { return mt_trans ? mt_trans->transform : transform(); }
  float slide_value() const;

 private:
  void write(float value);
  void apply_scale(float s);
  ButtonDef def_;
  bool in_view_ = false;
};
