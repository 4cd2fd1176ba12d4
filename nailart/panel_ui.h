// Where the tool panels meet the UI layer: a panel's height on the canvas (its rect's position,
// x kept at 0) and its list's normalised position (1 right end, 0 left end). Also the one rate of
// every panel move and the countdown shared by list sweeps and hides.
#pragma once
#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"

inline void set_panel_height(const eng::Ref<eng::ui::RectTransform>& panel, float y) {
  if (eng::ui::RectTransform* r = panel.get()) r->position = {0, y};
}
inline float panel_height(const eng::Ref<eng::ui::RectTransform>& panel, float none) {
  const eng::ui::RectTransform* r = panel.get();
  return r ? r->position.y : none;
}
inline void set_list_position(const eng::Ref<eng::ui::ScrollList>& list, float t) {
  if (eng::ui::ScrollList* l = list.get()) l->set_position(t);
}

// Every panel move runs at 1.5 curve-time units a second.
inline constexpr float kPanelRate = 1.5f;

// A move from 1 down to 0 that writes its first value, one step below 1, in the frame it begins
// (a list sweep, a hide): write value(), wait a frame, and go on while step() holds.
inline eng::Ramp countdown_from_one(float dt) {
  eng::Ramp r(1, 0, kPanelRate, eng::End::Reached);
  r.advance(dt);
  return r;
}
