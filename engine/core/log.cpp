// The engine log: an in-memory list of lines, echoed to stderr.
#include "engine/core/log.h"

#include <cstdio>
#include <set>

namespace eng {
namespace {
// Both containers are function-local statics, built on first use, so a log call made during static
// initialisation still finds them ready.
std::vector<std::string>& lines() {
  static std::vector<std::string> v;
  return v;
}
std::set<std::string, std::less<>>& once_keys() {
  static std::set<std::string, std::less<>> s;
  return s;
}
bool g_echo = true;
}  // namespace

void log(std::string_view line) {
  auto& v = lines();
  // Dropping half at once keeps the costly front erase rare: at 20000 lines the oldest 10000 go,
  // and the indices of the rest shift down by 10000.
  if (v.size() >= kMaxKeptLines) v.erase(v.begin(), v.begin() + static_cast<long>(kMaxKeptLines / 2));
  v.emplace_back(line);
  // A string_view need not end in a null character, so its length is passed as the precision.
  if (g_echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void log_once(std::string_view key, std::string_view line) {
  auto& keys = once_keys();
  // The keys are separate from the lines, so log_clear does not make a key new again.
  if (keys.find(key) != keys.end()) return;
  keys.emplace(key);
  log(line);
}

const std::vector<std::string>& log_lines() { return lines(); }
void log_clear() { lines().clear(); }
void log_set_echo(bool echo) { g_echo = echo; }
bool log_has(std::string_view line) { return log_find(line) >= 0; }

int log_find(std::string_view line, int from) {
  const auto& v = lines();
  for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < v.size(); ++i)
    if (v[i] == line) return static_cast<int>(i);
  return -1;
}

}  // namespace eng
