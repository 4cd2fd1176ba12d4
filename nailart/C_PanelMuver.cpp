// Panel mover: rise and sink along a two-key curve, effect 0 on each move's first frame.
#include "nailart/C_PanelMuver.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"

void C_PanelMuver::f_ActivPanel() {
  if (eng::GameObject* p = mt_trans.get()) p->transform.local_position = {0, kLow, kDepth};
  ac_muve.move_key(0, {0, kLow, 0, 0});
  ac_muve.move_key(1, {1, kHigh, 0, 0});
  start_task("IEActivPanel", IEActivPanel());
}

void C_PanelMuver::f_DiactivPanel() {
  const eng::GameObject* p = mt_trans.get();
  // From a height of 0.1 the keys run 0.1 to -0.2; with no panel set they run kLow to kLow, a flat
  // curve.
  ac_muve.move_key(0, {0, p ? p->transform.local_position.y : kLow, 0, 0});
  ac_muve.move_key(1, {1, kLow, 0, 0});
  start_task("IEActivPanel", IEActivPanel());
}

eng::Task C_PanelMuver::IEActivPanel() {
  const eng::Time& time = game_object().world().time();
  // Both moves start this same task, so one line gives rising and sinking their sound.
  if (c_sound) c_sound->f_Saund(kSlideSound);
  eng::Ramp r(0, 1, kRate, eng::End::Reached);
  while (r.step(time.delta)) {
    // The panel is looked up again on each frame, so one that is gone is skipped while the ramp
    // runs out.
    if (eng::GameObject* p = mt_trans.get()) p->transform.local_position = {0, ac_muve.evaluate(r.value()), kDepth};
    co_await eng::next_frame();
  }
}
