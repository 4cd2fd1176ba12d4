// A colour row of the painting and ornament steps: a list of swatches that moves between two
// fixed heights, -450 shown and -800 hidden (reference pixels), along a two-key curve whose keys
// are rewritten before every move so that it starts from where the row is. Shown, it sweeps its
// list once from the right end to the left end after arriving.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "nailart/panel_ui.h"
#include "shell/ports.h"

class C_PanelCanvasColor : public eng::Component, public ColorPanelPort {
 public:
  static constexpr float kRate = kPanelRate;
  static constexpr float kShown = -450;
  static constexpr float kHidden = -800;
  static constexpr int kShowSound = 1;

  eng::Ref<eng::ui::ScrollList> ms_scroll;               // the row's swatch list (scene)
  eng::Ref<eng::ui::RectTransform> mt_trans;  // the row's UI transform (scene)
  eng::Curve ac_muve = eng::Curve::ease(0, kHidden, 1, kHidden);  // keys rewritten before each move
  bool _activ = false;                 // shown (or on its way up)
  Link<SoundPort> c_sound;             // (scene)

  // Up to the shown height, unless already shown: stops a running slide, plays effect 1.
  void f_ActivPanel() override;
  // Stops everything the row runs and slides it down to the hidden height.
  void f_DiactivPanel() override;
  // Slides down to the hidden height without stopping anything (a sweep under way goes on).
  void f_TargetPanel() override;
  eng::Task IEActivPanel();
  eng::Task IEScrolMuve();

 private:
  void aim(float height);
};
