// The install-attribution backend: connects to the attribution SDK when initialised and again
// whenever the application comes back from a pause. It forwards no events.
#pragma once
#include "services/AnalyticsEvents.h"

class AttributionAnalytics : public AnalyticsEvents {
 public:
  bool ready = false;  // true after the first connect

  bool Ready() override { return ready; }
  void Initialize() override;
  void LogEvent(const std::string&, const AnalyticsParams*) override {}
  void on_app_pause(bool paused) override;
  // The SDK instance for the build's API key, store type Google Play, connect.
  void AttributionConnect();
};
