// The panel family's slides and list sweep.
#include "nailart/C_PanelCanvas.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"

void C_PanelCanvas::write_height(float t) {
  set_panel_height(mt_trans, ac_muve.evaluate(t));
}

void C_PanelCanvas::play_slide() {
  if (c_sound) c_sound->f_Saund(kSlideSound);
}

void C_PanelCanvas::f_ActivPanel() {
  if (style_.reset_list) set_list_position(ms_scroll, 1);
  // The two sound styles exclude each other, so a panel plays its slide sound here or inside the
  // task, not both.
  if (style_.sound == Sound::AtCall) play_slide();
  start_task("IEActivPanel", IEActivPanel());
}

void C_PanelCanvas::f_DiactivPanel() {
  if (style_.sound == Sound::AtCall) play_slide();
  // This has to come before the start below, or the hiding task would be stopped along with the
  // rest.
  stop_all_tasks();
  start_task("IEDiactivPanel", IEDiactivPanel());
}

eng::Task C_PanelCanvas::IEActivPanel() {
  const eng::Time& time = game_object().world().time();
  if (style_.sound == Sound::InTask) play_slide();
  eng::Ramp in(0, 1, kRate, eng::End::Reached);
  while (in.step(time.delta)) {
    write_height(in.value());
    co_await eng::next_frame();
  }
  if (!style_.sweep) co_return;
  // The frame that finds the panel arrived also takes the sweep's first step.
  for (eng::Ramp sweep = countdown_from_one(time.delta);;) {
    set_list_position(ms_scroll, sweep.value());
    co_await eng::next_frame();
    // Tested after the write and the wait, so the list position is set at least once before the
    // loop can end.
    if (!sweep.step(time.delta)) break;
  }
}

eng::Task C_PanelCanvas::IEDiactivPanel() {
  const eng::Time& time = game_object().world().time();
  // Hiding runs the curve time back down, so both directions follow the same authored curve.
  for (eng::Ramp out = countdown_from_one(time.delta);;) {
    write_height(out.value());
    co_await eng::next_frame();
    if (!out.step(time.delta)) break;
  }
}
