// UI buttons: a rect that runs a bound action when tapped. A tap is a press on the button that is
// released over it; inside a scrolling list, a press that moves past the canvas's tap slop
// scrolls the list instead and taps nothing. The press itself is the UI's: world colliders beneath
// never hear it.
#pragma once
#include <functional>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng::ui {

struct ButtonDef {
  // Runs on the frame of the releasing tap, during the canvas's update. Copies of the button
  // (World::instantiate) copy the action as it is.
  std::function<void()> on_tap;
  // False: the button still takes presses (nothing beneath hears them) but never taps.
  bool interactable = true;
  // Multiplies the colour of every image on the button's object and under it while the button is
  // held, so a finger sees its press land on the whole item.
  Color pressed_tint{0.8f, 0.8f, 0.8f, 1};
};

// The button's rect is its object's RectTransform; it needs no image. Disabled or hidden, it is
// neither pressed nor tapped.
class Button : public Cloneable<Button>, public ButtonDef {
 public:
  explicit Button(ButtonDef def = {}) : ButtonDef(std::move(def)) {}
  // True from the press on this button until its release, unless the press turned into a scroll.
  bool held() const;
  // Runs on_tap now if the button is interactable (what a tap does; the canvas calls it).
  void tap();
};

}  // namespace eng::ui
