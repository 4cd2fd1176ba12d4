// The retry timer object.
#include "services/RecreateTimer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

// Adds up unscaled frame time until it passes kDelay, then fires the held action.
RecreateTimer* RecreateTimer::Create(std::function<void()> action) {
  RecreateTimer* t = eng::create_object("RecreateTimer")->add<RecreateTimer>();
  t->timerEnd = std::move(action);
  return t;
}

void RecreateTimer::update() {
  if (fired_) return;
  currentTime += game_object().world().time().unscaled_delta;
  if (currentTime <= kDelay) return;
  fired_ = true;
  eng::log("RecreateTimer: retrying after " + std::to_string(static_cast<int>(kDelay)) + " s");
  // Moved to a local so the call does not depend on this object, whose destruction is requested
  // first.
  auto action = std::move(timerEnd);
  game_object().destroy();
  if (action) action();
}
