// What the game asks of the outside analytics and install-attribution SDKs. An Android build fills
// these with the real SDKs; the desktop build uses the local adapters (LocalAnalyticsSdks.h),
// which keep every call in the event log on this machine. Tests install their own doubles.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

// The analytics SDK's answer to its dependency check.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                              UnavailablePermission, UnavailableUpdateRequired, UnavailableUpdating,
                              UnavailableOther };
const char* to_text(DependencyStatus s);

// One parameter of an analytics event. The game's events send text; the advertising impression
// sends its revenue as a double.
using SdkValue = std::variant<std::string, int64_t, double>;
using SdkParameter = std::pair<std::string, SdkValue>;
// The text form of a value: integers in decimal, doubles in their shortest exact form ("0.5").
std::string to_text(const SdkValue& v);

class IAnalyticsSdk {
 public:
  virtual ~IAnalyticsSdk() = default;
  // Starts the dependency check. `done` runs once with the result, possibly on another thread,
  // so it may only touch thread-safe state.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Obtains the SDK's default application instance (thread-safe).
  virtual void DefaultInstance() = 0;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const std::vector<SdkParameter>& parameters) = 0;
};

enum class StoreType { GooglePlay };

class IAttributionSdk {
 public:
  virtual ~IAttributionSdk() = default;
  // Takes the instance for the API key, sets its store type and connects.
  virtual void Connect(std::string_view api_key, StoreType store) = 0;
};

// The adapters in use: the desktop ones unless a test installed others (none restores them).
IAnalyticsSdk& analytics_sdk();
IAttributionSdk& attribution_sdk();
void set_analytics_sdk(IAnalyticsSdk* sdk);
void set_attribution_sdk(IAttributionSdk* sdk);
