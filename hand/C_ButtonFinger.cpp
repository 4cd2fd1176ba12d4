// Finger button: the marker pulse and the press that opens the finger.
#include "hand/C_ButtonFinger.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "shell/ports.h"

void C_ButtonFinger::set_marker(int i, float s) {
  if (eng::GameObject* m = mt_fingerTarget[static_cast<size_t>(i)].get()) m->transform.local_scale = {s, s, 1};
}

void C_ButtonFinger::f_ActivFinger(bool _activ) {
  clickable = _activ;
  if (!_activ) stop_all_tasks();
  set_marker(0, 0);
  set_marker(1, 0);
  if (_activ) start_task("IEActivFinger", IEActivFinger());
}

eng::Task C_ButtonFinger::IEActivFinger() {
  co_await eng::wait_seconds(1.5f);
  const eng::Time& time = game_object().world().time();
  C_Variable& v = game_state();
  eng::Ramp t(0, 1, kRate, eng::End::Reached);
  while (t.step(time.delta)) {
    set_marker(0, v.f_ScaleFinger_0(t.value()));
    co_await eng::next_frame();
  }
  start_task("IEReloadedFinger", IEReloadedFinger());
}

eng::Task C_ButtonFinger::IEReloadedFinger() {
  const eng::Time& time = game_object().world().time();
  C_Variable& v = game_state();
  for (;;) {  // until the task is stopped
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

void C_ButtonFinger::on_press() {
  if (!clickable || !game_state().m_activButton) return;
  if (C_SaundMananger* sound = C_SaundMananger::mc_this.get()) sound->f_Clik(7);
  if (C_GameMananger* gm = C_GameMananger::mc_this.get())
    gm->start_task("IEChoiseFinger", gm->IEChoiseFinger(_idFinger));
}
