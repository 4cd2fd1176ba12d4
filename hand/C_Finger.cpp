// Close-up finger: set-up, the slide in with the hand-over to the painting, the slide out.
#include "hand/C_Finger.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_Variable.h"

void C_Finger::f_StartGame(int _idFinger) {
  if (mg_nail) mg_nail->set_active(false);
  if (ms_fingerColorTail) ms_fingerColorTail->color = game_state().mc_handColor;
  if (C_SpriteNail* lib = C_SpriteNail::mc_this.get()) {
    const auto& triple = lib->f_SpriteColor(_idFinger);
    if (ms_fingerNail) ms_fingerNail->sprite = triple[1];
    if (ms_fingerGlare) ms_fingerGlare->sprite = triple[2];
  }
  mt_trans = &game_object();
  f_ClearDecor();
  start_task("IEMuveFinger", IEMuveFinger(_idFinger));
}

eng::Task C_Finger::IEMuveFinger(int _idFinger) {
  const eng::Time& time = game_object().world().time();
  eng::Ramp t(0, 1, kRate, eng::End::Reached);
  while (t.step(time.delta)) {
    transform().local_position = {0, ac_muveFinger.evaluate(t.value()), -5};
    co_await eng::next_frame();
  }
  transform().local_position = kWorkPosition;
  if (mg_nail) mg_nail->set_active(true);
  if (C_SpriteNail* lib = C_SpriteNail::mc_this.get())
    if (ms_fingerColor) ms_fingerColor->sprite = lib->f_SpriteColor(_idFinger)[0];
  if (c_draw && mt_nailTransform) c_draw->f_ActivDraw(_idFinger, mt_nailTransform->transform);
  if (!mp_collider && mg_nail) {
    mp_collider = eng::PolygonCollider2D::add_traced(*mg_nail);
    mg_nail->tag = "Nail";
    mg_nail->layer = 8;
  }
}

eng::Task C_Finger::IEDiactivFinger() {
  if (c_decorMuve) c_decorMuve->f_OffDecor();
  const eng::Time& time = game_object().world().time();
  eng::Ramp t(1, 0, kRate, eng::End::Reached);
  while (t.step(time.delta)) {
    transform().local_position = {0, ac_muveFinger.evaluate(t.value()), -5};
    co_await eng::next_frame();
  }
  if (c_decorMuve)
    if (C_MG_FingerController* fc = C_MG_FingerController::mc_this.get())
      if (eng::Transform* place = fc->f_SetTransformDecor()) c_decorMuve->f_SetNail(*place);
}

void C_Finger::f_ClearDecor() {
  // Destruction lands at the end of the frame, so until then the link still reads as set: drop
  // it now, or a second clear in the same frame (or the exit) would reach the dying decoration.
  if (c_decorMuve) {
    c_decorMuve->f_Delited();
    c_decorMuve = nullptr;
  }
}
