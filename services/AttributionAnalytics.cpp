// The install-attribution backend over IAttributionSdk.
#include "services/AttributionAnalytics.h"

#include "build_settings.h"
#include "services/AnalyticsSdks.h"

// Hands the build's key to the attribution SDK; ready is set after the connect call returns, and a
// resume reconnects without testing it.
void AttributionAnalytics::Initialize() {
  AttributionConnect();
  ready = true;
}

void AttributionAnalytics::on_app_pause(bool paused) {
  if (!paused) AttributionConnect();
}

void AttributionAnalytics::AttributionConnect() { attribution_sdk().Connect(settings::kAttributionKey, StoreType::GooglePlay); }
