// Selection marker: re-parent onto the picked item, then centre on it.
#include "hand/C_SelectMuve.h"

void C_SelectMuve::f_Muve(eng::Transform& pos) {
  eng::GameObject* marker = mt_trans.get();
  if (!marker) return;
  marker->transform.set_parent(&pos, true);
  marker->transform.local_position = {0, 0, 0};
}
