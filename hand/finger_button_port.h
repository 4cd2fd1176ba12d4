// What the hand stage needs of a finger button: switch it on (pulsing, pressable) or off.
#pragma once

class FingerButtonPort {
 public:
  virtual ~FingerButtonPort() = default;
  virtual void f_ActivFinger(bool _activ) = 0;
};
