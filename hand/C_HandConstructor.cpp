// Hand stage: appearance start-up, finger button switching, the zoom triggers, the curve-driven
// return to rest and the photo poses. Leans on the hand's Animator (the zoom clips), frame tasks
// for the return and gallery moves, and C_NailForm for the lacquer switch.
#include "hand/C_HandConstructor.h"

#include <cassert>
#include <string>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_Mehndi.h"
#include "hand/C_NailForm.h"

using eng::Task;

void C_HandConstructor::f_Init() {
  // The first live instance stays registered; a later one does not replace it, but still runs the
  // set-up below. Henna comes last, and its own f_Init leaves the pattern hidden.
  if (!mc_this) mc_this = this;
  eng::World& w = game_object().world();
  if (auto* bg = w.find_component<C_BG>()) bg->f_Init();
  if (auto* form = w.find_component<C_NailForm>()) form->f_Init();
  if (auto* color = w.find_component<C_HandColor>()) color->f_Init();
  if (auto* mehndi = w.find_component<C_Mehndi>()) mehndi->f_Init();
}

void C_HandConstructor::f_StartGame() {
  for (int i = 0; i < 5; ++i) f_ActivFingers(i, true);
}

void C_HandConstructor::f_ActivFingers(int _idButton, bool _activ) {
  assert(_idButton >= 0 && _idButton < 5 && "C_HandConstructor::f_ActivFingers: finger id must be 0..4");
  // The assert stops a debug build; where asserts are compiled out, this test keeps a bad id from
  // indexing past the five links.
  if (_idButton < 0 || _idButton >= 5) return;
  if (auto& b = c_buttonFinger[static_cast<size_t>(_idButton)]) b->f_ActivFinger(_activ);
}

void C_HandConstructor::f_DiactivAllFinger() {
  for (auto& b : c_buttonFinger)
    if (b) b->f_ActivFinger(false);
}

void C_HandConstructor::f_ActivHand(bool _activ, int _idFinger) {
  // The lacquer layer is switched on as the hand goes away, so it is already there when the hand
  // is shown again.
  if (!_activ)
    if (C_NailForm* form = C_NailForm::mc_this.get()) form->f_ActivNail(_idFinger, true);
  if (mg_hand) mg_hand->set_active(_activ);
}

// Moves the far end of a return curve to time 1 with the given value and leaves key 0, the
// authored rest value, alone. With the hand at y -3 the curve then runs from -3 at time 1 to its
// rest value at 0.
void C_HandConstructor::rewrite_key1(eng::Curve& curve, float value) {
  assert(curve.length() >= 2 && "C_HandConstructor: author two keys on each return curve");
  if (curve.move_key(1, eng::Keyframe{1.0f, value, 0, 0}) < 0)
    eng::log_once("hand-curve", "C_HandConstructor: a return curve has fewer than two keys");
}

void C_HandConstructor::f_ActivHandMuve(int _idHandMuve) {
  if (_idHandMuve >= 0 && _idHandMuve <= 4) {
    if (ma_handAnimation) {
      // Case 5 sets "Iddle" just before it disables the animator, so that trigger may still be
      // pending; left set, it could compete with the zoom asked for here.
      ma_handAnimation->reset_trigger("Iddle");
      ma_handAnimation->set_trigger("Finger_" + std::to_string(_idHandMuve));
    }
    return;
  }
  if (_idHandMuve != 5 || !mt_handTransform) return;
  if (ma_handAnimation) {
    ma_handAnimation->set_trigger("Iddle");
    // The animator is off during the return, so that its clip and IEActivMuve do not both write
    // the hand's pose.
    ma_handAnimation->set_enabled(false);
  }
  // The pose must be read before the task starts, since the task overwrites it. Scale is taken
  // from x alone and later applied to x and y; the rotation value is the quaternion's z component,
  // not an angle.
  const eng::Transform& t = *mt_handTransform;
  rewrite_key1(ac_muveX, t.local_position.x);
  rewrite_key1(ac_muveY, t.local_position.y);
  rewrite_key1(ac_scale, t.local_scale.x);
  rewrite_key1(ac_rotate, t.local_rotation.z);
  start_task("IEActivMuve", IEActivMuve());
}

Task C_HandConstructor::IEActivMuve() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp r(1, 0, 1, eng::End::Reached);
  while (r.step(time.delta)) {
    // Fetched anew on each pass, because the hand may be destroyed while the task is suspended.
    if (eng::Transform* h = mt_handTransform.get()) {
      const float t = r.value();
      h->local_position = {ac_muveX(t), ac_muveY(t), -1};
      const float s = ac_scale(t);
      h->local_scale = {s, s, 1};
      h->set_local_rotation_z(ac_rotate(t));
    }
    co_await eng::next_frame();
  }
  // Writing the constants removes any difference left by frame-sized steps or by the authored key
  // 0. The animator is enabled after this, so it takes over from the rest pose.
  if (eng::Transform* h = mt_handTransform.get()) {
    h->local_position = kRestPosition;
    h->local_scale = {1, 1, 1};
    h->local_rotation = eng::Quat::identity();
  }
  if (ma_handAnimation) ma_handAnimation->set_enabled(true);
}

Task C_HandConstructor::IEActivGallary(bool _activ) {
  const eng::Time& time = game_object().world().time();
  // Out along the gallery curve (then hidden), or shown and back along it.
  if (!_activ && mg_hand) mg_hand->set_active(true);
  // Both directions read the same curve, 0 to 1 going out and 1 to 0 coming back, in about one
  // second. Just y changes; x and z stay as they were.
  eng::Ramp t(_activ ? 0.f : 1.f, _activ ? 1.f : 0.f, 1, eng::End::Reached);
  while (t.step(time.delta)) {
    if (mt_handTransform) mt_handTransform->local_position.y = ac_gallary(t.value());
    co_await eng::next_frame();
  }
  if (_activ && mg_hand) mg_hand->set_active(false);
}

void C_HandConstructor::f_PhotoOn() {
  if (mt_handTransform) mt_handTransform->local_position = kPhotoPosition;
}

void C_HandConstructor::f_PhotoOff() {
  // This leaves the hand at y -1, not at the rest height of 1; scale and rotation are untouched.
  if (mt_handTransform) mt_handTransform->local_position = kAfterPhotoPosition;
}
