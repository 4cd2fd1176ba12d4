// Analytics: the one entry point that forwards every event to its backends in scene order. A
// backend that is not ready misses the event; nothing is queued. It also reports the play-time
// milestones at 5, 10 and 15 minutes of the application clock.
#pragma once
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "services/AnalyticsEvents.h"

class AnalyticsController : public eng::Component {
 public:
  std::vector<eng::Ref<AnalyticsEvents>> analyticsEvents;  // order of initialisation and delivery
  static inline eng::Ref<AnalyticsController> Instance;

  // On load: registers (a second controller destroys its own object), initialises the backends
  // in order and starts LogGameSessionDuration.
  void awake() override;
  void LogEvent(const std::string& eventName, const AnalyticsParams& parameters);
  void LogEvent(const std::string& eventName);

  // Logs "game_session_duration_5", "_10", "_15" as the real time since the application started
  // reaches 5, 10 and 15 minutes (tested every frame). A reload starts it again, so milestones
  // already passed are logged again at once.
  eng::Task LogGameSessionDuration();

 private:
  void deliver(const std::string& eventName, const AnalyticsParams* parameters);
};
