// The persistent data directory and the files the game keeps in it (photos and the like).
// Names come from stored data, so every operation checks that it stays inside the directory:
// a plain file name, or a path whose folder is exactly the data directory. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class DataDir {
 public:
  // Uses `dir` from now on (tests pass a temporary folder), creating it if needed. Trailing
  // slashes are dropped.
  static void set(std::string dir);
  // The directory, without a trailing slash. Until set() is called: SDL's preference path for the
  // application id (on Linux ~/.local/share/<app id>), created on first use.
  static const std::string& path();
};

namespace files {

// Longest file name accepted, in bytes.
inline constexpr size_t kMaxName = 255;
// The key-value store's file in the data directory. It, its journals and its moved-aside copies
// (every name starting with this) are refused by every call below.
inline constexpr std::string_view kStoreFileName = "prefs.sqlite3";

// A family of names the game makes itself: `prefix`, then one or more characters out of `middle`,
// then `suffix`, compared exactly. Names read from stored data go through the overloads that take
// one, so that a tampered record can reach nothing but a file of that family.
struct NamePattern {
  std::string_view prefix;
  std::string_view middle;
  std::string_view suffix;
  bool matches(std::string_view name) const;
};

// The plain file name that `name_or_path` refers to inside the data directory, or none when it
// could lead elsewhere: empty, ".", "..", names starting with '.', longer than kMaxName, holding
// '/', '\\' or NUL, or a path whose folder is not exactly the data directory. Refusals are logged.
std::optional<std::string> resolve(std::string_view name_or_path);
// The full path of a name inside the data directory (what records store), or empty if refused.
std::string path_of(std::string_view name);

// resolve() limited to names of the pattern (refused otherwise, logged).
std::optional<std::string> resolve(std::string_view name_or_path, const NamePattern& pattern);

// Every call below takes a plain name or a full path inside the data directory, refuses anything
// else (logged), and refuses symbolic links and anything but regular files.

// True if a regular file of that name is there.
bool exists(std::string_view name);
// The whole file, or none when it is missing (not logged) or cannot be read (logged).
std::optional<std::vector<uint8_t>> read_all(std::string_view name);
// Replaces the file durably: writes a temporary file in the directory, syncs it, renames it over
// the name and syncs the directory. On failure (disk full, read-only, I/O error) returns false,
// logs why, leaves the previous file as it was and removes the temporary file. The one exception:
// when only the final directory sync fails, the new content is already in place (false all the
// same, since it may not survive a power cut).
bool write_all(std::string_view name, std::span<const uint8_t> bytes);
// Deletes the file. A file that is already gone counts as success.
bool remove(std::string_view name);

// The same, for a name that must also be of `pattern` (refused otherwise, logged).
bool exists(std::string_view name, const NamePattern& pattern);
std::optional<std::vector<uint8_t>> read_all(std::string_view name, const NamePattern& pattern);
bool remove(std::string_view name, const NamePattern& pattern);

}  // namespace files
}  // namespace eng
