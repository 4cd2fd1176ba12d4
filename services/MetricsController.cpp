// The analytics-service backend over IAnalyticsSdk.
#include "services/MetricsController.h"

#include "engine/core/log.h"
#include "services/AnalyticsSdks.h"

// Runs the dependency check and hands events to the SDK. The completion captures the shared flag
// and the SDK instead of this component, so an answer that comes after a reload still writes to
// live memory. DefaultInstance is called before the release store, so a thread whose acquire load
// in Ready() sees Available also sees that call finished.
void MetricsController::start() {
  IAnalyticsSdk& sdk = analytics_sdk();
  sdk.CheckAndFixDependencies([flag = init, sdk = &sdk](DependencyStatus status) {
    if (status == DependencyStatus::Available) sdk->DefaultInstance();
    flag->store(static_cast<int>(status), std::memory_order_release);
  });
}

bool MetricsController::Ready() {
  return init->load(std::memory_order_acquire) == static_cast<int>(DependencyStatus::Available);
}

void MetricsController::update() {
  if (failure_logged_) return;
  const int s = init->load(std::memory_order_acquire);
  if (s == kPending || s == static_cast<int>(DependencyStatus::Available)) return;
  failure_logged_ = true;
  eng::log(std::string("Analytics: cannot run, dependencies ") + to_text(static_cast<DependencyStatus>(s)));
}

void MetricsController::LogEvent(const std::string& eventName, const AnalyticsParams* parameters) {
  std::string echo = "Analytics: " + eventName;
  if (parameters) {
    std::vector<SdkParameter> sdk;
    sdk.reserve(parameters->size());
    for (const auto& [key, value] : *parameters) {
      sdk.emplace_back(key, to_text(value));
      // The echo reads the text back from the parameter just added, so log and SDK show the same
      // value.
      echo += " " + key + "=" + std::get<std::string>(sdk.back().second);
    }
    analytics_sdk().LogEvent(eventName, sdk);
  } else {
    analytics_sdk().LogEvent(eventName);
  }
  eng::log(echo);
}
