// UI buttons: the tap's action and whether the button is held.
#include "engine/ui/button.h"

#include "engine/ui/press.h"

namespace eng::ui {

bool Button::held() const { return press::holds(*this); }

void Button::tap() {
  if (interactable && on_tap) on_tap();
}

}  // namespace eng::ui
