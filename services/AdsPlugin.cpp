// Process-wide advertising state: survives scene reloads.
#include "services/AdsPlugin.h"

AdsPlugin& AdsPlugin::Instance() {
  static AdsPlugin a;
  return a;
}
