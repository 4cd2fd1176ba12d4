// The two pulsing markers of a target on a finger (the finger buttons and the ring targets):
// marker 0 grows, then the two alternate for as long as the target is on. Only the markers'
// scale moves; the curves are the shared state's marker curves.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"

class FingerMarkers : public eng::Component {
 public:
  std::array<eng::Ref<eng::GameObject>, 2> mt_fingerTarget;  // the two markers; only their scale moves
  int32_t _idFinger = 0;
  bool clickable = false;

  static constexpr float kRate = 1.8f;  // marker curve units per second

 protected:
  // On: markers at zero and the pulse starts after `first_pause` seconds (none: at once, in this
  // call). Off: every task stops, markers at zero.
  void switch_markers(bool _activ, float first_pause);
  eng::Task IEActivFinger(float first_pause);
  eng::Task IEReloadedFinger();
  void set_marker(int i, float s);
};
