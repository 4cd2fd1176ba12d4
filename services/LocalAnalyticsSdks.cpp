// Desktop analytics adapters over the event log, and the slots that hold the adapters in use.
#include "services/LocalAnalyticsSdks.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/time.h"
#include "services/EventLog.h"

namespace {
// Null selects the local adapter. The slots do not own what they point to, so an installed adapter
// must outlive its use.
IAnalyticsSdk* g_analytics = nullptr;
IAttributionSdk* g_attribution = nullptr;

// Starts a log line with the fields shared by all calls. The time is rounded to milliseconds:
// 12.34567 becomes 12.346.
eng::json::Json record(const char* sdk) {
  eng::json::Json j = eng::json::Json::object();
  j["t"] = std::round(eng::real_time_since_startup() * 1000) / 1000;  // seconds since start
  j["sdk"] = sdk;
  return j;
}
}  // namespace

const char* to_text(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "available";
    case DependencyStatus::UnavailableDisabled: return "unavailable (disabled)";
    case DependencyStatus::UnavailableInvalid: return "unavailable (invalid)";
    case DependencyStatus::UnavailableMissing: return "unavailable (missing)";
    case DependencyStatus::UnavailablePermission: return "unavailable (permission)";
    case DependencyStatus::UnavailableUpdateRequired: return "unavailable (update required)";
    case DependencyStatus::UnavailableUpdating: return "unavailable (updating)";
    case DependencyStatus::UnavailableOther: return "unavailable (other)";
  }
  // Reached for a value outside the enumeration. The switch has no default, so a compiler can warn
  // when a new status lacks its text.
  return "unknown";
}

std::string to_text(const SdkValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  char buf[32];
  // Writes the shortest text that reads back as the same double, so 0.1 gives "0.1". No terminator
  // is written, hence the end taken from r.ptr; 32 characters are enough for any double.
  auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  return std::string(buf, r.ptr);
}

IAnalyticsSdk& analytics_sdk() {
  static LocalAnalyticsSdk local;
  return g_analytics ? *g_analytics : local;
}
IAttributionSdk& attribution_sdk() {
  static LocalAttributionSdk local;
  return g_attribution ? *g_attribution : local;
}
void set_analytics_sdk(IAnalyticsSdk* sdk) { g_analytics = sdk; }
void set_attribution_sdk(IAttributionSdk* sdk) { g_attribution = sdk; }

LocalAnalyticsSdk::~LocalAnalyticsSdk() {
  std::lock_guard lock(mutex_);
  // Destroying a thread that is still joinable ends the process, so exit waits for the last
  // report.
  if (worker_.joinable()) worker_.join();
}

// `done` runs on the worker thread, so it must do its own locking. A second check waits here until
// the first has reported; `done` must not call this method, as it would be waiting for its own
// thread.
void LocalAnalyticsSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  std::lock_guard lock(mutex_);
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([](std::function<void(DependencyStatus)> report) { report(DependencyStatus::Available); },
                        std::move(done));
}

void LocalAnalyticsSdk::LogEvent(std::string_view name) {
  eng::json::Json j = record("analytics");
  j["event"] = std::string(name);
  EventLog::Shared().Append(j);
}

void LocalAnalyticsSdk::LogEvent(std::string_view name, const std::vector<SdkParameter>& parameters) {
  eng::json::Json j = record("analytics");
  j["event"] = std::string(name);
  eng::json::Json p = eng::json::Json::object();
  // Each value is stored with its own type, so numbers stay numbers in the log and are not turned
  // into text.
  for (const auto& [key, value] : parameters) std::visit([&p, &k = key](const auto& x) { p[k] = x; }, value);
  j["params"] = std::move(p);
  EventLog::Shared().Append(j);
}

void LocalAttributionSdk::Connect(std::string_view api_key, StoreType store) {
  bool key_ok = api_key.size() == 32;
  // The cast is needed because these functions are undefined for negative char values. One
  // lower-case letter, or a length of 31, makes the result false.
  for (char c : api_key) key_ok = key_ok && (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)));
  eng::json::Json j = record("attribution");
  j["call"] = "connect";
  j["store"] = store == StoreType::GooglePlay ? "google_play" : "other";
  j["key_ok"] = key_ok;
  EventLog::Shared().Append(j);
}
