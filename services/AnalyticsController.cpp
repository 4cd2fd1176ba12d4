// Analytics forwarding and the desktop echo backend.
#include "services/AnalyticsController.h"

#include "engine/core/log.h"

std::string to_text(const AnalyticsValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  std::string d = std::to_string(std::get<double>(v));
  return d;
}

void AnalyticsController::awake() {
  if (Instance && Instance.get() != this) {
    game_object().destroy();
    return;
  }
  Instance = this;
  for (auto& b : analyticsEvents)
    if (b) b->Initialize();
}

void AnalyticsController::deliver(const std::string& eventName, const AnalyticsParams* parameters) {
  for (auto& b : analyticsEvents)
    if (b && b->Ready()) b->LogEvent(eventName, parameters);
}

void AnalyticsController::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
  deliver(eventName, &parameters);
}
void AnalyticsController::LogEvent(const std::string& eventName) { deliver(eventName, nullptr); }

void LogAnalytics::LogEvent(const std::string& eventName, const AnalyticsParams* parameters) {
  std::string line = "Analytics: " + eventName;
  if (parameters)
    for (auto& [k, v] : *parameters) line += " " + k + "=" + to_text(v);
  eng::log(line);
}
