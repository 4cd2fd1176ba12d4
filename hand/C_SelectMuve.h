// The selection marker of a set-up panel: it jumps onto the item last picked, sitting centred on
// it (and drawn over it). The panel items that move it are bound in the scene.
#pragma once
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

class C_SelectMuve : public eng::Component {
 public:
  eng::Ref<eng::ui::RectTransform> mt_trans;  // the marker's rect in the panel's layout (scene)

  // Re-parents the marker under `pos` (the picked item's rect) and centres it there: position
  // (0, 0) from the item's centre.
  void f_Muve(eng::ui::RectTransform& pos);
  void f_StartGame() {}
};
