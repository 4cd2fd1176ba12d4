// A panel on the workshop stage (a scene object, not a UI one) that rises from just below its
// parent's origin to 0.45 units above it, and sinks back when the photo is taken. Positions are
// local scene units at depth -3.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "nailart/panel_ui.h"
#include "shell/ports.h"

class C_PanelMuver : public eng::Component, public PanelPort {
 public:
  static constexpr float kRate = kPanelRate;
  static constexpr float kLow = -0.2f;
  static constexpr float kHigh = 0.45f;
  static constexpr float kDepth = -3;
  static constexpr int kSlideSound = 0;

  eng::Curve ac_muve = eng::Curve::ease(0, kLow, 1, kHigh);  // keys rewritten before each move
  eng::Ref<eng::GameObject> mt_trans;                         // the panel (scene)
  Link<SoundPort> c_sound;                                    // (scene)

  // Jumps to the low place and rises to the high one.
  void f_ActivPanel() override;
  // Sinks from where it is to the low place; running moves are not stopped.
  void f_DiactivPanel() override;
  eng::Task IEActivPanel();
};
