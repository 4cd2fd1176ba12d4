// The selection marker of a set-up panel: it jumps onto the item last picked, sitting centred on
// it. The panel items that move it are bound in the scene.
#pragma once
#include "engine/core/object.h"

class C_SelectMuve : public eng::Component {
 public:
  eng::Ref<eng::GameObject> mt_trans;  // the marker's own transform in the panel's layout (scene)

  // Re-parents the marker under `pos` (the picked item's transform), keeping its world pose, and
  // then centres it there: local position (0, 0, 0).
  void f_Muve(eng::Transform& pos);
  void f_StartGame() {}
};
