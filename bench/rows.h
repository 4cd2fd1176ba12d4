// The verdict lines every benchmark ends with, one per measured target, which `make bench` gathers
// into one table (scripts/bench-table):
//     row: <what is measured> | <measured> | <target> | met      (or MISSED)
// A benchmark returns Rows::status() from main, so that it fails when any target is missed.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

namespace bench {

// printf into a string.
inline std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

class Rows {
 public:
  // Prints the row and returns `met`.
  bool add(const std::string& what, const std::string& measured, const std::string& target, bool met) {
    std::printf("row: %s | %s | %s | %s\n", what.c_str(), measured.c_str(), target.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    if (!met) ++missed_;
    ++rows_;
    return met;
  }
  // A target that could not be measured here counts as missed, with the reason as its figure.
  void unmeasured(const std::string& what, const std::string& why, const std::string& target) {
    add(what, "not measured (" + why + ")", target, false);
  }
  int missed() const { return missed_; }
  // 0 when every row is met; 1 when one is missed or none was printed at all.
  int status() const { return missed_ == 0 && rows_ > 0 ? 0 : 1; }

 private:
  int missed_ = 0, rows_ = 0;
};

}  // namespace bench
