// Selection marker: re-parent onto the picked item, then centre on it.
#include "hand/C_SelectMuve.h"

void C_SelectMuve::f_Muve(eng::ui::RectTransform& pos) {
  eng::ui::RectTransform* marker = mt_trans.get();
  if (!marker) return;
  marker->game_object().transform.set_parent(&pos.game_object().transform, true);
  marker->anchor_min = marker->anchor_max = {0.5f, 0.5f};
  marker->position = {0, 0};
}
