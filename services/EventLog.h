// The desktop event log: an append-only file of JSON lines in the data directory, one line per
// analytics or attribution call, kept on this machine (nothing is sent anywhere). Bounded: past
// kMaxBytes the file is moved to "<name>.1" (replacing the older one) and a new file begun.
// Main thread only.
#pragma once
#include <cstddef>
#include <string>

#include "engine/storage/json.h"

class EventLog {
 public:
  static constexpr const char* kFileName = "event_log.jsonl";
  static constexpr size_t kMaxBytes = 2u << 20;  // per file; at most twice this on disk

  // The log every desktop adapter writes to.
  static EventLog& Shared();

  explicit EventLog(std::string file_name = kFileName, size_t max_bytes = kMaxBytes);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Writes `record` as one compact line with a single write, so a killed process leaves whole
  // lines only. False (logged once) when the file cannot be opened or written.
  bool Append(const eng::json::Json& record);
  // Full path of the current file in the data directory in use now (empty when there is none).
  std::string Path() const;
  // Closes the file; the next Append opens it again (also in another data directory).
  void Close();

 private:
  bool Open();
  void Rotate();

  std::string name_;
  size_t max_bytes_;
  std::string dir_;  // data directory the open file lives in
  int fd_ = -1;
  size_t size_ = 0;
};
