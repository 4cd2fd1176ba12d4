// Analytics forwarding, the play-time milestones, and the text form of event values.
#include "services/AnalyticsController.h"

#include <charconv>

#include "engine/core/time.h"

std::string to_text(const AnalyticsValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  return std::string(buf, r.ptr);
}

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
  deliver(eventName, &parameters);
}
void AnalyticsController::LogEvent(const std::string& eventName) { deliver(eventName, nullptr); }

eng::Task AnalyticsController::LogGameSessionDuration() {
  static const char* const kNames[] = {"game_session_duration_5", "game_session_duration_10",
                                       "game_session_duration_15"};
  for (int i = 0; i < 3; ++i) {
    const double minutes = 5.0 * (i + 1);
    co_await eng::wait_while([minutes] { return eng::real_time_since_startup() / 60.0 < minutes; });
    LogEvent(kNames[i]);
  }
}
