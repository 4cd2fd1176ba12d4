// Colour row moves: one slide task for both directions, the sweep only after showing.
#include "nailart/C_PanelCanvasColor.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"

void C_PanelCanvasColor::aim(float target) {
  // Key 0 takes the row's present height: a move begun at -600 runs from -600 to the target
  // without a jump.
  ac_muve.move_key(0, {0, panel_height(mt_trans, kHidden), 0, 0});
  ac_muve.move_key(1, {1, target, 0, 0});
}

void C_PanelCanvasColor::f_ActivPanel() {
  if (_activ) return;
  // Both directions read ac_muve, so a slide still running would follow the keys that aim rewrites
  // next.
  stop_task("IEActivPanel");
  aim(kShown);
  set_list_position(ms_scroll, 1);
  start_task("IEActivPanel", IEActivPanel());
  if (c_sound) c_sound->f_Saund(kShowSound);
  _activ = true;
}

void C_PanelCanvasColor::f_DiactivPanel() {
  // Cleared first because IEActivPanel serves both directions and starts the sweep at its end only
  // while _activ is set.
  _activ = false;
  stop_all_tasks();
  aim(kHidden);
  start_task("IEActivPanel", IEActivPanel());
}

void C_PanelCanvasColor::f_TargetPanel() {
  _activ = false;
  aim(kHidden);
  start_task("IEActivPanel", IEActivPanel());
}

eng::Task C_PanelCanvasColor::IEActivPanel() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(0, 1, kRate, eng::End::Passed);
  while (r.step(time.delta)) {
    set_panel_height(mt_trans, ac_muve.evaluate(r.value()));
    co_await eng::next_frame();
  }
  // A task of its own, so stopping "IEActivPanel" by name does not address the sweep.
  if (_activ) start_task("IEScrolMuve", IEScrolMuve());
}

eng::Task C_PanelCanvasColor::IEScrolMuve() {
  const eng::Time& time = game_object().world().time();
  for (eng::Ramp sweep = countdown_from_one(time.delta);;) {
    set_list_position(ms_scroll, sweep.value());
    co_await eng::next_frame();
    if (!sweep.step(time.delta)) break;
  }
}
