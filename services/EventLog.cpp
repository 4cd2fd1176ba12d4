// The event log file: opened for appending in the data directory in use, each record one write()
// of a whole line, the file moved aside past its size bound. A torn last line (a power cut in the
// middle of a write) is cut off when the file is opened again, so every line stays one record.
#include "services/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/storage/files.h"

EventLog& EventLog::Shared() {
  static EventLog log;
  return log;
}

EventLog::EventLog(std::string file_name, size_t max_bytes) : name_(std::move(file_name)), max_bytes_(max_bytes) {}

EventLog::~EventLog() { Close(); }

void EventLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  dir_.clear();
}

std::string EventLog::Path() const { return eng::files::path_of(name_); }

bool EventLog::Open() {
  const std::string path = Path();
  if (path.empty()) return false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    eng::log_once("event-log-open", "Event log: cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  struct stat st{};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    eng::log_once("event-log-open", "Event log: " + path + " is not a regular file");
    Close();
    return false;
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ > 0) {
    // Cut a torn last line back to the last whole one.
    const int rd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (rd >= 0) {
      off_t end = st.st_size;
      char c = '\n';
      bool torn = ::pread(rd, &c, 1, end - 1) == 1 && c != '\n';
      while (torn && end > 0 && ::pread(rd, &c, 1, end - 1) == 1 && c != '\n') --end;
      ::close(rd);
      if (torn && ::ftruncate(fd_, end) == 0) {
        eng::log("Event log: dropped a torn last line of " + std::to_string(st.st_size - end) + " bytes");
        size_ = static_cast<size_t>(end);
      }
    }
  }
  dir_ = eng::DataDir::path();
  return true;
}

void EventLog::Rotate() {
  const std::string path = Path();
  ::close(fd_);
  fd_ = -1;
  const std::string old = path + ".1";
  if (std::rename(path.c_str(), old.c_str()) != 0)
    eng::log_once("event-log-rotate", "Event log: cannot move " + path + " aside: " + std::strerror(errno));
  Open();
}

bool EventLog::Append(const eng::json::Json& record) {
  if (fd_ >= 0 && dir_ != eng::DataDir::path()) Close();
  if (fd_ < 0 && !Open()) return false;
  std::string line = eng::json::dump(record);
  line += '\n';
  if (size_ > 0 && size_ + line.size() > max_bytes_) {
    Rotate();
    if (fd_ < 0) return false;
  }
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eng::log_once("event-log-write", "Event log: cannot write " + Path() + ": " + std::strerror(errno));
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  size_ += line.size();
  return true;
}
