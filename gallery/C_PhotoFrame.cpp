// Picture frame moves on the tween ramp: show and hide along the move curves, zoom in and out.
#include "gallery/C_PhotoFrame.h"

#include "engine/core/random.h"
#include "engine/core/tween.h"

// Runs a picture frame's four moves through one ramp loop, which writes position or scale from the
// curves at the current curve time. Show and zoom-in go from 0 to 1, hide and zoom-out from 1 to
// 0, so each pair shares its curves. Show and hide are started here as named tasks, while the
// zooms are only returned for their caller to run.
void C_PhotoFrame::f_ActivButton() {
  if (!game_object().active_self()) return;
  start_task("IEShowAnim", IEShowAnim());
}

void C_PhotoFrame::f_DiactivButton() {
  if (!game_object().active_self()) return;
  // Otherwise a show still under way and the hide would both write the position.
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
  return move(0, 1, &C_PhotoFrame::place, false, nullptr);
}

eng::Task C_PhotoFrame::IEHideAnim() { return move(1, 0, &C_PhotoFrame::place, false, nullptr); }

eng::Task C_PhotoFrame::IEZoomInAnim() { return move(0, 1, &C_PhotoFrame::zoom, false, nullptr); }

eng::Task C_PhotoFrame::IEZoomOutAnim(std::function<void()> onAnimEnd) {
  return move(1, 0, &C_PhotoFrame::zoom, true, std::move(onAnimEnd));
}

eng::Task C_PhotoFrame::move(float from, float to, void (C_PhotoFrame::*apply)(float), bool backInLine,
                             std::function<void()> onAnimEnd) {
  const eng::Time& time = game_object().world().time();
  // The speed is read once here, so a later change affects only the next move.
  eng::Ramp r(from, to, animSpeed, eng::End::Passed);
  while (r.step(time.delta)) {
    (this->*apply)(r.value());
    co_await eng::next_frame();
  }
  if (backInLine) trans().local_position.z = 0;
  if (onAnimEnd) onAnimEnd();
}

void C_PhotoFrame::on_press() {
  if (sound) sound->f_Clik(kPressClick);
  if (gallery) gallery->OnPhotoFrameSelected(*this);
}
