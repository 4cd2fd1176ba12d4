// The markers' grow-and-alternate pulse shared by the finger buttons and the ring targets.
#include "hand/FingerMarkers.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "shell/C_Variable.h"

// Pulses two markers by rewriting their scale once a frame. switch_markers resets both, then
// IEActivFinger grows marker 0 and hands over to IEReloadedFinger, which alternates them without
// end, so only stopping the tasks ends the pulse.
void FingerMarkers::set_marker(int i, float s) {
  if (eng::GameObject* m = mt_fingerTarget[static_cast<size_t>(i)].get()) m->transform.local_scale = {s, s, 1};
}

void FingerMarkers::switch_markers(bool _activ, float first_pause) {
  clickable = _activ;
  // Tasks stop before the markers are zeroed, so no running pulse can scale them up again
  // afterwards.
  if (!_activ) stop_all_tasks();
  set_marker(0, 0);
  set_marker(1, 0);
  if (_activ) start_task("IEActivFinger", IEActivFinger(first_pause));
}

eng::Task FingerMarkers::IEActivFinger(float first_pause) {
  if (first_pause > 0) co_await eng::wait_seconds(first_pause);
  const eng::Time& time = game_object().world().time();
  C_Variable& v = game_state();
  eng::Ramp t(0, 1, kRate, eng::End::Reached);
  while (t.step(time.delta)) {
    set_marker(0, v.f_ScaleFinger_0(t.value()));
    co_await eng::next_frame();
  }
  start_task("IEReloadedFinger", IEReloadedFinger());
}

eng::Task FingerMarkers::IEReloadedFinger() {
  const eng::Time& time = game_object().world().time();
  C_Variable& v = game_state();
  for (;;) {  // until the task is stopped
    // Each pass takes about 0.56 s (1 / 1.8), so a full alternation lasts about 1.1 s.
    for (int grow = 1; grow >= 0; --grow) {  // marker 0 fades while marker 1 grows, then the other way round
      eng::Ramp t(0, 1, kRate, eng::End::Reached);
      while (t.step(time.delta)) {
        set_marker(1 - grow, v.f_ScaleFinger_1(t.value()));
        set_marker(grow, v.f_ScaleFinger_0(t.value()));
        co_await eng::next_frame();
      }
    }
  }
}
