// Analytics: one entry point that forwards every event to its backends in scene order. A backend
// that is not ready misses the event; nothing is queued. The desktop backend echoes events to
// the engine log; the mobile SDK backends live behind the same AnalyticsEvents interface.
#pragma once
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"

using AnalyticsValue = std::variant<std::string, int64_t, double>;
// Parameters in enumeration order.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// Names of the analytics service's predefined select-content event and its parameters.
inline constexpr const char* kEventSelectContent = "select_content";
inline constexpr const char* kParamContentType = "content_type";
inline constexpr const char* kParamItemId = "item_id";

std::string to_text(const AnalyticsValue& v);

class AnalyticsEvents : public eng::Component {
 public:
  virtual bool Ready() = 0;
  virtual void Initialize() = 0;
  // `parameters` is none for an event logged by name alone.
  virtual void LogEvent(const std::string& eventName, const AnalyticsParams* parameters) = 0;
};

class AnalyticsController : public eng::Component {
 public:
  std::vector<eng::Ref<AnalyticsEvents>> analyticsEvents;  // order of initialisation and delivery
  static inline eng::Ref<AnalyticsController> Instance;

  // On load: registers (a second controller destroys its own object), initialises the backends.
  void awake() override;
  void LogEvent(const std::string& eventName, const AnalyticsParams& parameters);
  void LogEvent(const std::string& eventName);

 private:
  void deliver(const std::string& eventName, const AnalyticsParams* parameters);
};

// The desktop analytics backend: writes "Analytics: <event> <k>=<v> ..." to the engine log.
class LogAnalytics : public AnalyticsEvents {
 public:
  bool ready = true;
  bool Ready() override { return ready; }
  void Initialize() override {}
  void LogEvent(const std::string& eventName, const AnalyticsParams* parameters) override;
};
