// The key-value store: text values under text keys, kept in SQLite in the persistent data
// directory (<data dir>/prefs.sqlite3). Every set and remove is its own committed transaction,
// synced to disk before it returns. Main thread only.
#pragma once
#include <string>
#include <string_view>

namespace eng {

class KeyValueStore {
 public:
  // Creates the directory if needed and opens (or creates) <data_dir>/prefs.sqlite3, closing any
  // store opened before. A store file that cannot be read (not a database, damaged, wrong layout,
  // read errors) is logged, renamed aside to prefs.sqlite3.broken-N (its companion -wal file with
  // it) and replaced by an empty store. A store that can be read but not written (a read-only or
  // full file system) is opened read-only: gets answer from it, every set and remove fails, and
  // read_only() says so. False, logged, when no store can be opened at all (the directory cannot
  // be created or written and holds no store); the store then stays closed.
  static bool open(const std::string& data_dir);
  static void close();
  static bool is_open();
  // True while the open store could only be opened for reading.
  static bool read_only();
  // Path of the open store file, empty when closed.
  static const std::string& path();

  // While closed: has is false, get gives the fallback, set and remove fail.
  static bool has(std::string_view key);
  static std::string get(std::string_view key, std::string_view fallback = {});
  // Stores and commits. False when the write failed (disk full, read-only, I/O error); the key
  // then keeps the value it had. The reason is logged and kept in last_error().
  static bool set(std::string_view key, std::string_view value);
  // Removes and commits; removing a missing key succeeds.
  static bool remove(std::string_view key);
  // Why the last failed call failed; empty after a success.
  static const std::string& last_error();
};

}  // namespace eng
