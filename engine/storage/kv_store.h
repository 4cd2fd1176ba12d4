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
  // store opened before. Links on the way to the directory are followed (it is resolved once);
  // a link at the store file itself never is. A store file that is positively unusable (not a
  // database, failing its integrity check on a clean read, wrong layout, not a regular file) is
  // logged, renamed aside to prefs.sqlite3.broken-N (its companion -wal file with it; only the
  // newest three such copies are kept) and replaced by an empty store. Read errors are retried
  // and never move the file aside. A store that can be read but not written (a read-only or full
  // file system) is opened read-only: gets answer from it, every set and remove fails, and
  // read_only() says so. False, logged, when no store can be opened at all; the store then stays
  // closed until retry() or the next write opens it.
  static bool open(const std::string& data_dir);
  // Closes the store; it stays closed until the next open().
  static void close();
  // After a failed or read-only open: tries the directory given to open() again (the game does so
  // when it resumes; every set and remove does so first). True when the store is now writable.
  static bool retry();
  static bool is_open();
  // True while the open store cannot be written: opened only for reading, or its last write was
  // refused for want of space or permission (the next write then tries to reopen it first).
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
