// Where the tool panels meet the UI layer: a panel's height on the canvas and its list's
// horizontal position (1 = right end, 0 = left end; the vertical part is always 0).
#pragma once
#include "engine/core/object.h"

struct PanelScroll {
  eng::Ref<eng::GameObject> list;
  float position = 1;
  void set(float t) { position = t; }
};

inline void set_panel_height(eng::GameObject& panel, float y) {
  panel.transform.local_position = {0, y, 0};
}
