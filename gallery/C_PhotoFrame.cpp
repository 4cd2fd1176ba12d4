// Picture frame moves on the tween ramp: show and hide along the move curves, zoom in and out.
#include "gallery/C_PhotoFrame.h"

#include "engine/core/random.h"
#include "engine/core/tween.h"

void C_PhotoFrame::f_ActivButton() {
  if (!game_object().active_self()) return;
  start_task("IEShowAnim", IEShowAnim());
}

void C_PhotoFrame::f_DiactivButton() {
  if (!game_object().active_self()) return;
  stop_task("IEShowAnim");
  start_task("IEHideAnim", IEHideAnim());
}

void C_PhotoFrame::place(float t) { trans().local_position = {ac_muve_x(t), ac_muve_y(t), 0}; }

void C_PhotoFrame::zoom(float t) {
  eng::Transform& tr = trans();
  tr.local_position = {ac_zoom_x(t), ac_zoom_y(t), -1};
  const float s = ac_zoom_scale(t);
  tr.local_scale = {s, s, tr.local_scale.z};
}

eng::Task C_PhotoFrame::IEShowAnim() {
  trans().set_rotation(eng::Quat::about_z_degrees(eng::random().range(-kMaxTiltDegrees, kMaxTiltDegrees)));
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(0, 1, animSpeed, eng::End::Passed);
  while (r.step(time.delta)) {
    place(r.value());
    co_await eng::next_frame();
  }
}

eng::Task C_PhotoFrame::IEHideAnim() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(1, 0, animSpeed, eng::End::Passed);
  while (r.step(time.delta)) {
    place(r.value());
    co_await eng::next_frame();
  }
}

eng::Task C_PhotoFrame::IEZoomInAnim() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(0, 1, animSpeed, eng::End::Passed);
  while (r.step(time.delta)) {
    zoom(r.value());
    co_await eng::next_frame();
  }
}

eng::Task C_PhotoFrame::IEZoomOutAnim(std::function<void()> onAnimEnd) {
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(1, 0, animSpeed, eng::End::Passed);
  while (r.step(time.delta)) {
    zoom(r.value());
    co_await eng::next_frame();
  }
  trans().local_position.z = 0;
  if (onAnimEnd) onAnimEnd();
}

void C_PhotoFrame::on_press() {
  if (sound) sound->f_Clik(kPressClick);
  if (gallery) gallery->OnPhotoFrameSelected(*this);
}
