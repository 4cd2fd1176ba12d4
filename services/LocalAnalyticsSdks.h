// The desktop analytics and attribution adapters: every call becomes one line of the event log in
// the data directory; nothing leaves the machine. The dependency check answers "available" from a
// worker thread, as the real SDK may.
#pragma once
#include <mutex>
#include <thread>

#include "services/AnalyticsSdks.h"

class LocalAnalyticsSdk : public IAnalyticsSdk {
 public:
  ~LocalAnalyticsSdk() override;
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void DefaultInstance() override {}
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const std::vector<SdkParameter>& parameters) override;

 private:
  std::mutex mutex_;
  std::thread worker_;  // the last check; joined before the next one and on exit
};

class LocalAttributionSdk : public IAttributionSdk {
 public:
  // Records the connect with its store and whether the key has the expected form (32 upper-case
  // letters and digits); the key itself is not written down.
  void Connect(std::string_view api_key, StoreType store) override;
};
