// The analytics-service backend. On start it asks the SDK to check its dependencies; the answer
// may come on another thread and only sets an atomic flag, read by Ready() on the main thread.
// Events go to the SDK with every value as text, and are echoed to the engine log as
// "Analytics: <event> <name>=<value> ...".
#pragma once
#include <atomic>
#include <memory>

#include "services/AnalyticsEvents.h"

class MetricsController : public AnalyticsEvents {
 public:
  void start() override;
  // Writes the error line of a failed check (on the main thread, once).
  void update() override;
  bool Ready() override;
  void Initialize() override {}
  void LogEvent(const std::string& eventName, const AnalyticsParams* parameters) override;

 private:
  // The check's answer: kPending until it arrives, else the DependencyStatus as an int. Shared with
  // the completion, which may outlive this component (a reload while the check runs).
  static constexpr int kPending = -1;
  std::shared_ptr<std::atomic<int>> init = std::make_shared<std::atomic<int>>(kPending);
  bool failure_logged_ = false;
};
