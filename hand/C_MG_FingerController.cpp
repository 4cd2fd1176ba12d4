// Finger controller: the close-up's start and end and the Next path of every workshop step.
#include "hand/C_MG_FingerController.h"

#include "engine/core/world.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

void C_MG_FingerController::f_Init() {
  if (!mc_this) mc_this = this;
  if (c_draw) c_draw->f_Init();
  f_DiactivFingers();
  // The lacquer row's length bounds the loop, and the size test covers a shorter row. Swatches at
  // the same place in the three rows get the same index.
  for (size_t i = 0; i < c_colorLack.size(); ++i) {
    for (auto* row : {&c_colorLack, &c_colorLackStars, &c_colorOrnament})
      if (i < row->size() && (*row)[i]) (*row)[i]->f_SetColor(static_cast<int>(i));
  }
}

void C_MG_FingerController::f_ActivFinger(int _idFinger) {
  // Set first because the decoration calls and IEDiactivFinger pick their finger by it. The at()
  // calls throw for an id outside 0..4.
  _idFingerUsed = _idFinger;
  if (c_instrument) c_instrument->f_IntiPos();
  if (auto* f = mg_fingers.at(static_cast<size_t>(_idFinger)).get()) f->set_active(true);
  if (mg_decor) mg_decor->set_active(false);
  if (C_Finger* f = c_finger.at(static_cast<size_t>(_idFinger)).get()) f->f_StartGame(_idFinger);
  // Depth offsets start again from 0 for the newly opened finger.
  _zPosDecor = 0;
}

void C_MG_FingerController::f_DiactivFingers() {
  for (auto& f : mg_fingers)
    if (f) f->set_active(false);
}

eng::Task C_MG_FingerController::IEDiactivFinger() {
  if (C_Finger* f = c_finger.at(static_cast<size_t>(_idFingerUsed)).get()) {
    const eng::TaskId back = f->start_task("IEDiactivFinger", f->IEDiactivFinger());
    // The finger must finish before it is hidden: at the end of its slide it asks
    // f_SetTransformDecor for the place on the hand, which depends on _idFingerUsed, so that id
    // must not change during the wait.
    co_await eng::wait_task(back);
  }
  f_DiactivFingers();
  if (mg_ornament) mg_ornament->set_active(false);
  if (mg_decor) mg_decor->set_active(false);
  if (c_instrument) c_instrument->f_IntiPos();
}

// Acts on the step being left; the number itself rises a second later in IEWaitForNext. Painting
// is switched off for whatever step this is, and step 7 alone turns it on again: 7 clears the
// ornament stencil, resumes painting, then becomes 8.
void C_MG_FingerController::f_NextStep() {
  const int s = game_state().m_idStepLevel;
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_DiactivButton();
  PaintPort* paint = c_draw.get();
  if (paint) paint->f_SetActivDraw(false);
  if (s == 9) {
    if (mg_ornament) mg_ornament->set_active(false);
    if (mg_decor) mg_decor->set_active(true);
    if (c_decor) c_decor->f_StartLevel();
  } else if (s == 8) {
    if (c_ornament) c_ornament->f_SetOrnamentNext(kClearStencil);
  } else if (s == 7) {
    if (c_ornament) c_ornament->f_SetOrnament(kClearStencil);
    if (paint) paint->f_SetActivDraw(true);
  }
  start_task("IEWaitForNext", IEWaitForNext());
}

eng::Task C_MG_FingerController::IEWaitForNext() {
  co_await eng::wait_seconds(1);
  // The step rises before the buttons return, so the next press reads the new number.
  game_state().m_idStepLevel += 1;
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_ActivButton();
}

float C_MG_FingerController::f_AddFingerWorkDecor(Link<DecorationPort> _decor) {
  if (C_Finger* f = c_finger.at(static_cast<size_t>(_idFingerUsed)).get()) f->f_AddDecor(_decor);
  // Successive drops get -0.01, -0.02, -0.03, so no two on one finger share a depth.
  _zPosDecor -= 0.01f;
  return _zPosDecor;
}

// Null means this finger has no place wired on the hand; C_Finger then leaves its decoration where
// it is.
eng::Transform* C_MG_FingerController::f_SetTransformDecor() {
  eng::GameObject* g = mt_decorParent.at(static_cast<size_t>(_idFingerUsed)).get();
  return g ? &g->transform : nullptr;
}

void C_MG_FingerController::f_ClearWorkDecor() {
  if (C_Finger* f = c_finger.at(static_cast<size_t>(_idFingerUsed)).get()) f->f_ClearDecor();
}
