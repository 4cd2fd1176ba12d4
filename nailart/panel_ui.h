// Where the tool panels meet the UI layer: a panel's height on the canvas and its list's
// horizontal position (1 = right end, 0 = left end; the vertical part is always 0).
#pragma once
#include "engine/core/object.h"
#include "engine/core/tween.h"

struct PanelScroll {
  eng::Ref<eng::GameObject> list;
  float position = 1;
  void set(float t) { position = t; }
};

inline void set_panel_height(eng::GameObject& panel, float y) {
  panel.transform.local_position = {0, y, 0};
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
