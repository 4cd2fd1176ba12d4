// Nail form: lacquer switches and the shape change of all fifteen nail layers on the hand.
// Leans on the nail sprite library (C_SpriteNail) for the sprites of the shape in force and on
// the hand stage for switching the finger buttons off.
#include "hand/C_NailForm.h"

#include <cassert>

#include "hand/C_HandConstructor.h"
#include "nailart/C_SpriteNail.h"

void C_NailForm::f_Init() {
  if (!mc_this) mc_this = this;
  for (int32_t i = 0; i < 5; ++i) f_ActivNail(i, false);
}

void C_NailForm::f_ActivNail(int32_t _idNail, bool _activ) {
  assert(_idNail >= 0 && _idNail < 5 && "C_NailForm::f_ActivNail: finger id must be 0..4");
  if (_idNail < 0 || _idNail >= 5) return;
  if (auto& r = ms_fingerColor[static_cast<size_t>(_idNail)]) r->set_enabled(_activ);
}

void C_NailForm::f_ChoiseNail() {
  if (C_HandConstructor* hand = C_HandConstructor::mc_this.get()) hand->f_DiactivAllFinger();
  C_SpriteNail* library = C_SpriteNail::mc_this.get();
  if (!library) return;
  // Layer by layer, as the library's one result array is rewritten by every call.
  for (int32_t i = 0; i < 5; ++i)
    if (auto& r = ms_fingerColor[static_cast<size_t>(i)]) r->sprite = library->f_SpriteColor(i)[0];
  for (int32_t i = 0; i < 5; ++i)
    if (auto& r = ms_fingerNail[static_cast<size_t>(i)]) r->sprite = library->f_SpriteColor(i)[1];
  for (int32_t i = 0; i < 5; ++i)
    if (auto& r = ms_fingerGlare[static_cast<size_t>(i)]) r->sprite = library->f_SpriteColor(i)[2];
}
