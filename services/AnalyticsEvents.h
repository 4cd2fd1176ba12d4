// One analytics backend: a scene component that wraps one outside SDK. The controller
// (AnalyticsController.h) initialises the backends and hands each event to those that are ready.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"

#include "services/AnalyticsSdks.h"

using AnalyticsValue = SdkValue;
// Parameters of an event, in enumeration order.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// Names of the analytics service's predefined select-content event and its parameters.
inline constexpr const char* kEventSelectContent = "select_content";
inline constexpr const char* kParamContentType = "content_type";
inline constexpr const char* kParamItemId = "item_id";

class AnalyticsEvents : public eng::Component {
 public:
  virtual bool Ready() = 0;
  virtual void Initialize() = 0;
  // `parameters` is none for an event logged by name alone.
  virtual void LogEvent(const std::string& eventName, const AnalyticsParams* parameters) = 0;
};
