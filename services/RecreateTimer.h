// One retry of a failed advertising load: a scene object that counts unscaled time (so it runs
// while the game's time is scaled) and, once more than kDelay seconds have passed, runs its
// action once and destroys itself. A scene reload destroys it first and so cancels the retry.
#pragma once
#include <functional>

#include "engine/core/object.h"

class RecreateTimer : public eng::Component {
 public:
  static constexpr float kDelay = 30;

  float currentTime = 0;
  std::function<void()> timerEnd;

  // A new scene object "RecreateTimer" in the current world holding `action`.
  static RecreateTimer* Create(std::function<void()> action);
  void update() override;

 private:
  bool fired_ = false;
};
