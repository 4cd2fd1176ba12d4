// Skin colour of the hand: palette choice and the character's custom skin, mirrored into the
// shared state (C_Variable::mc_handColor) where the close-up fingers read it. Leans on the
// hand's own SpriteRenderer, taken at f_Init.
#include "hand/C_HandColor.h"

#include <cassert>

#include "shell/C_Variable.h"

void C_HandColor::f_Init() {
  if (!mc_this) mc_this = this;
  ms_handSpriteRenderer = game_object().get<eng::SpriteRenderer>();
}

void C_HandColor::f_ChoiseColorHand(int32_t _id) {
  assert(_id >= 0 && static_cast<size_t>(_id) < mc_handColor.size() &&
         "C_HandColor::f_ChoiseColorHand: id outside the palette; author as many colours as the panel offers");
  if (_id < 0 || static_cast<size_t>(_id) >= mc_handColor.size()) return;
  const eng::Color c = mc_handColor[static_cast<size_t>(_id)];
  if (ms_handSpriteRenderer) ms_handSpriteRenderer->color = c;
  game_state().mc_handColor = c;
}

void C_HandColor::SetCustomHandSkinColor(eng::Color skinColor) {
  if (!ms_handSpriteRenderer) return;
  ms_handSpriteRenderer->color = skinColor;
  game_state().mc_handColor = skinColor;
}
