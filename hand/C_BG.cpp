// Background choice: the renderer shows one of the authored background sprites. The sprites and
// the renderer are wired by the scene (build_hand.cpp); the background panel calls f_SetBG.
#include "hand/C_BG.h"

#include <cassert>

void C_BG::f_Init() {
  if (!mc_this) mc_this = this;
}

void C_BG::f_SetBG(int32_t _idSprite) {
  assert(_idSprite >= 0 && static_cast<size_t>(_idSprite) < ms_bgSprite.size() &&
         "C_BG::f_SetBG: id outside the authored backgrounds; author at least as many as the panel offers");
  if (_idSprite < 0 || static_cast<size_t>(_idSprite) >= ms_bgSprite.size() || !ms_bgSpriteRenderer) return;
  ms_bgSpriteRenderer->sprite = ms_bgSprite[static_cast<size_t>(_idSprite)];
}
