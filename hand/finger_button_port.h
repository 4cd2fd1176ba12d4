// What the hand stage calls on each of its five finger buttons (C_ButtonFinger of the finger
// workflow implements it), so the hand builds without knowing the button's class.
#pragma once

class FingerButtonPort {
 public:
  virtual ~FingerButtonPort() = default;
  // true: the button becomes pressable and its markers start pulsing after a short pause.
  // false: it stops every task it runs and its markers shrink to nothing.
  virtual void f_ActivFinger(bool _activ) = 0;
};
