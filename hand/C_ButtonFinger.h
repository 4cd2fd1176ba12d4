// A finger button on the hand: while active, two markers around the finger pulse in turn, and a
// press asks the game manager to open that finger.
#pragma once
#include "engine/input/pointer_handler.h"
#include "hand/FingerMarkers.h"
#include "hand/finger_button_port.h"

class C_ButtonFinger : public FingerMarkers, public FingerButtonPort, public eng::PointerHandler {
 public:
  static constexpr float kFirstPause = 1.5f;  // seconds before the first marker grows

  // On: markers at zero, then the pulse starts after 1.5 s. Off: every task stops, markers at zero.
  void f_ActivFinger(bool _activ) override { switch_markers(_activ, kFirstPause); }
  void on_press() override;
};
