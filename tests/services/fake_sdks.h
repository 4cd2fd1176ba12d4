// Test doubles of the analytics and attribution SDKs, recording what the game hands them.
#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/AnalyticsSdks.h"

// The analytics SDK as the test sees it: the check answers only when the test says so.
struct FakeAnalyticsSdk : IAnalyticsSdk {
  std::function<void(DependencyStatus)> answer;
  std::vector<std::string> events;  // "name" or "name|key=value|..."
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override { answer = std::move(done); }
  void DefaultInstance() override {}
  void LogEvent(std::string_view name) override { events.emplace_back(name); }
  std::vector<SdkParameter> last_parameters;
  void LogEvent(std::string_view name, const std::vector<SdkParameter>& parameters) override {
    last_parameters = parameters;
    std::string e(name);
    for (const auto& [k, v] : parameters) e += "|" + k + "=" + to_text(v);
    events.push_back(e);
  }
  // Answers from another thread, as the real SDK may.
  void answer_from_thread(DependencyStatus s) { std::thread([this, s] { answer(s); }).join(); }
};

struct FakeAttributionSdk : IAttributionSdk {
  std::vector<std::string> connects;
  void Connect(std::string_view key, StoreType store) override {
    connects.push_back(std::string(key) + (store == StoreType::GooglePlay ? " google_play" : " other"));
  }
};
