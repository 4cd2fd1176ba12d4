// Analytics forwarding, the play-time milestones, and the text form of event values.
#include "services/AnalyticsController.h"

#include "engine/core/time.h"

// Fans each event out to the backends and logs three play-time milestones. The backends are
// initialised before the milestone task starts, because deliver skips one that is not ready and a
// milestone may be due at once.
void AnalyticsController::awake() {
  if (Instance && Instance.get() != this) {
    game_object().destroy();
    return;
  }
  Instance = this;
  for (auto& b : analyticsEvents)
    if (b) b->Initialize();
  start_task("LogGameSessionDuration", LogGameSessionDuration());
}

void AnalyticsController::deliver(const std::string& eventName, const AnalyticsParams* parameters) {
  for (auto& b : analyticsEvents)
    if (b && b->Ready()) b->LogEvent(eventName, parameters);
}

void AnalyticsController::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
  // The pointer refers to the caller's object, so a backend may use it only during the call.
  deliver(eventName, &parameters);
}
void AnalyticsController::LogEvent(const std::string& eventName) { deliver(eventName, nullptr); }

eng::Task AnalyticsController::LogGameSessionDuration() {
  static const char* const kNames[] = {"game_session_duration_5", "game_session_duration_10",
                                       "game_session_duration_15"};
  for (int i = 0; i < 3; ++i) {
    const double minutes = 5.0 * (i + 1);
    // Started at 12 minutes, the waits for 5 and 10 end at once and the loop holds at 15.
    co_await eng::wait_while([minutes] { return eng::real_time_since_startup() / 60.0 < minutes; });
    LogEvent(kNames[i]);
  }
}
