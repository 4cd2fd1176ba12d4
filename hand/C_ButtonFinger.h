// A finger button on the hand: while active, two markers around the finger pulse in turn, and a
// press asks the game manager to open that finger.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/input/pointer_handler.h"
#include "hand/finger_button_port.h"

class C_ButtonFinger : public eng::Component, public FingerButtonPort, public eng::PointerHandler {
 public:
  std::array<eng::Ref<eng::GameObject>, 2> mt_fingerTarget;  // the two markers; only their scale moves
  int32_t _idFinger = 0;
  bool clickable = false;

  static constexpr float kRate = 1.8f;  // marker curve units per second

  // On: markers at zero, then the pulse starts after 1.5 s. Off: every task stops, markers at zero.
  void f_ActivFinger(bool _activ) override;
  eng::Task IEActivFinger();
  eng::Task IEReloadedFinger();
  void on_press() override;

 private:
  void set_marker(int i, float s);
};
