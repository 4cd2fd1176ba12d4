// The engine log: diagnostic lines for developers, never shown to the player.
// Lines go to stderr and are kept in memory so tests can read them back.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Writes one line. Lines are kept in memory (up to kMaxKeptLines, oldest dropped) and echoed to
// stderr unless echo is switched off.
void log(std::string_view line);
// Writes the line only the first time this key is seen in the process (missing files and the like).
void log_once(std::string_view key, std::string_view line);

// The kept lines, oldest first. The reference is valid until the next log call.
const std::vector<std::string>& log_lines();
void log_clear();
void log_set_echo(bool echo);
// True if some kept line equals `line` exactly.
bool log_has(std::string_view line);
// Index of the first kept line equal to `line` at or after `from`, or -1.
int log_find(std::string_view line, int from = 0);

inline constexpr size_t kMaxKeptLines = 20000;

}  // namespace eng
