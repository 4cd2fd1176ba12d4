// SQLite behind the key-value store. WAL journal with synchronous=FULL: a commit is one append
// and one sync, and a killed process leaves every key at its last committed value. Opening
// checks the file and moves an unreadable one aside instead of failing the game, and opens one
// that cannot be written (read-only or full file system) for reading only.
#include "engine/storage/kv_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/files.h"

namespace eng {
namespace {

struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  bool read_only = false;

  void close() {
    sqlite3_finalize(get);
    sqlite3_finalize(set);
    sqlite3_finalize(del);
    get = set = del = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    read_only = false;
  }
};

struct State {
  Store store;
  std::string dir;   // the data directory as given to open(); empty while closed on purpose
  std::string path;  // the store file, its directory resolved, while open
  std::string error;
};
State g;

// Attempts at an open that fails on read errors, and the pause between them.
constexpr int kOpenAttempts = 3;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(20);
// Unreadable stores moved aside and kept for inspection; older copies are deleted.
constexpr int kAsideCopiesKept = 3;

enum class Opened { Ok, Broken, Failed };

// Codes that say the file itself is not our store, so moving it aside helps. Read errors say
// nothing about the file and are retried instead; other errors (full, read-only, locked) leave it.
bool is_broken(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a database, but not laid out as ours
      return true;
    default:
      return false;
  }
}

bool is_read_error(int rc) {
  return rc == SQLITE_IOERR || rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ ||
         rc == SQLITE_IOERR_CORRUPTFS;
}

struct Attempt {
  Opened result = Opened::Ok;
  int code = SQLITE_OK;
  std::string why;
};

Attempt failed(Store& s, Opened kind, int code, std::string why) {
  s.close();
  return {kind, code, std::move(why)};
}

Attempt failed(Store& s, int code) {
  std::string why = s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(code);
  return failed(s, is_broken(code) ? Opened::Broken : Opened::Failed, code, std::move(why));
}

bool prepare_statements(Store& s, int& rc) {
  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&s.get, "SELECT value FROM kv WHERE key = ?1"},
      {&s.set, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&s.del, "DELETE FROM kv WHERE key = ?1"},
  };
  for (const auto& st : statements) {
    rc = sqlite3_prepare_v3(s.db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// The file as an SQLite URI, with `query` appended.
std::string file_uri(const std::string& file, const char* query) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + query;
}

enum class Mode {
  Write,      // read-write, created if missing
  Read,       // read-only, with the journals as SQLite finds them
  Immutable,  // read-only from the main file alone, where no -wal or -shm can be made or used
};

// Opens the store in three steps: read-only checks (so a file we cannot use is moved aside exactly
// as we found it), then the journal settings and the table, then the statements. The read modes
// open an existing store and leave it exactly as it is.
Attempt try_open(Store& s, const std::string& file, Mode mode) {
  struct stat st{};
  const bool present = ::lstat(file.c_str(), &st) == 0;
  if (present && !S_ISREG(st.st_mode)) return failed(s, Opened::Broken, SQLITE_CANTOPEN, "not a regular file");
  if (mode != Mode::Write && !present) return failed(s, Opened::Failed, SQLITE_CANTOPEN, "no store to read");

  int rc = SQLITE_OK;
  switch (mode) {
    case Mode::Write:
      rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
      break;
    case Mode::Read:
      rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
      break;
    case Mode::Immutable:
      rc = sqlite3_open_v2(file_uri(file, "?mode=ro&immutable=1").c_str(), &s.db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
      break;
  }
  // Opening reads the header already, so read errors can show up here.
  if (rc != SQLITE_OK) return failed(s, s.db ? sqlite3_extended_errcode(s.db) : rc);
  sqlite3_extended_result_codes(s.db, 1);
  sqlite3_busy_timeout(s.db, 2000);

  // Reads every page: garbage shows as NOTADB, torn or missing pages as a verdict other than "ok".
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(check)) == SQLITE_ROW)
      if (verdict.empty()) verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) return failed(s, rc);
  if (verdict != "ok") return failed(s, Opened::Broken, SQLITE_CORRUPT, "integrity check: " + verdict);

  // A table named kv laid out differently (another program's file) cannot be used.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(s.db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", -1, &probe, nullptr);
  if (rc != SQLITE_OK) return failed(s, rc);
  rc = sqlite3_step(probe);
  const bool has_table = rc == SQLITE_ROW;
  sqlite3_finalize(probe);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(s, rc);
  if (has_table && !prepare_statements(s, rc)) return failed(s, Opened::Broken, rc, sqlite3_errmsg(s.db));
  if (mode != Mode::Write) {
    if (!has_table) return failed(s, Opened::Failed, SQLITE_CANTOPEN, "no store to read");
    s.read_only = true;
    return {};
  }

  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;";
  rc = sqlite3_exec(s.db, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(s, sqlite3_extended_errcode(s.db));
  if (!has_table && !prepare_statements(s, rc)) return failed(s, rc);
  // SQLite opens a file it may not write (read-only directory or file) for reading by itself.
  s.read_only = sqlite3_db_readonly(s.db, "main") == 1;
  return {};
}

// try_open, again after a short pause while it fails on read errors: a passing EIO must not be
// taken for a broken file.
Attempt open_checked(Store& s, const std::string& file, Mode mode) {
  Attempt a = try_open(s, file, mode);
  for (int n = 1; n < kOpenAttempts && a.result != Opened::Ok && is_read_error(a.code); ++n) {
    std::this_thread::sleep_for(kOpenRetryPause);
    a = try_open(s, file, mode);
  }
  return a;
}

bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

off_t size_of(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_size : -1;
}

// The N of every <file>.broken-N in the directory.
std::vector<int> aside_numbers(const std::string& dir, const std::string& file) {
  const std::string prefix = file.substr(dir.size() + 1) + ".broken-";
  std::vector<int> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    found.push_back(std::stoi(digits));
  }
  return found;
}

void remove_aside(const std::string& aside) {
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  for (const char* companion : {"-wal", "-journal"}) std::filesystem::remove(aside + companion, ec);
}

// Renames the store file (and its journals) to prefs.sqlite3.broken-N, N one past the highest
// there, and deletes all but the newest few such copies.
bool move_aside(const std::string& dir, const std::string& file, std::string& moved_to) {
  const std::vector<int> earlier = aside_numbers(dir, file);
  const int n = earlier.empty() ? 1 : *std::max_element(earlier.begin(), earlier.end()) + 1;
  const std::string to = file + ".broken-" + std::to_string(n);
  remove_aside(to);  // only a companion could be there
  if (std::rename(file.c_str(), to.c_str()) != 0) {
    moved_to = std::strerror(errno);
    return false;
  }
  for (const char* companion : {"-wal", "-journal"})
    if (exists(file + companion)) std::rename((file + companion).c_str(), (to + companion).c_str());
  std::remove((file + "-shm").c_str());  // an index rebuilt from the WAL; never data
  for (int old : earlier)
    if (old <= n - kAsideCopiesKept) remove_aside(file + ".broken-" + std::to_string(old));
  moved_to = to;
  return true;
}

// Opens the store of g.dir into `s`: for writing if it can, else for reading. Logs what it did.
bool open_store(Store& s, std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(g.dir, ec);
  if (ec) {
    g.error = ec.message();
    log("KeyValueStore: cannot create " + g.dir + ": " + g.error);
    return false;
  }
  // Links on the way to the directory are fine (homes and storage paths often are links); SQLite
  // then refuses only a link at the store file itself.
  char* real = ::realpath(g.dir.c_str(), nullptr);
  if (!real) {
    g.error = std::strerror(errno);
    log("KeyValueStore: cannot resolve " + g.dir + ": " + g.error);
    return false;
  }
  const std::string dir = real;
  std::free(real);
  const std::string file = dir + "/" + std::string(files::kStoreFileName);

  Attempt a = open_checked(s, file, Mode::Write);
  if (a.result == Opened::Broken) {
    std::string moved_to;
    if (!move_aside(dir, file, moved_to)) {
      g.error = a.why;
      log("KeyValueStore: " + file + " cannot be read (" + a.why + ") and cannot be moved aside: " + moved_to);
      return false;
    }
    log("KeyValueStore: " + file + " cannot be read (" + a.why + "); moved aside to " + moved_to +
        ", starting with an empty store");
    a = open_checked(s, file, Mode::Write);
  }
  // A read-only or full file system: what was stored can still be read, so the game keeps its
  // record and its photo index for this run; every write fails and says why. The main file alone
  // is only read when the -wal holds no commits (a failed open may have left an empty one).
  if (a.result == Opened::Failed && exists(file)) {
    const std::string why = a.why;
    Attempt r = open_checked(s, file, Mode::Read);
    if (r.result != Opened::Ok && size_of(file + "-wal") <= 32) r = open_checked(s, file, Mode::Immutable);
    if (r.result == Opened::Ok) {
      log("KeyValueStore: cannot write " + file + " (" + why + "); opened it read-only, changes will not be kept");
      a = r;
    }
  }
  if (a.result != Opened::Ok) {
    g.error = a.why;
    log("KeyValueStore: cannot open " + file + ": " + g.error);
    return false;
  }
  path = file;
  return true;
}

bool bind_text(sqlite3_stmt* st, int index, std::string_view text) {
  return sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

// Runs a prepared write to completion; the statement is reset whatever happens. A write refused
// for want of space or permission marks the store read-only, so the next write reopens it first.
bool run_write(sqlite3_stmt* st, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) {
    g.error.clear();
    return true;
  }
  g.error = sqlite3_errmsg(g.store.db);
  if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_READONLY) g.store.read_only = true;
  log("KeyValueStore: could not " + std::string(what) + " '" + std::string(key) + "': " + g.error);
  return false;
}

bool not_open(std::string_view what) {
  g.error = "the store is not open";
  log_once("kv-not-open", "KeyValueStore: " + std::string(what) + " while the store is not open");
  return false;
}

// Before a write: a store that could not be opened, or only for reading, is tried again.
bool writable() {
  if (g.store.db && !g.store.read_only) return true;
  KeyValueStore::retry();
  return g.store.db != nullptr;
}

}  // namespace

bool KeyValueStore::open(const std::string& data_dir) {
  close();
  g.dir = data_dir;
  if (!open_store(g.store, g.path)) return false;
  g.error.clear();
  return true;
}

bool KeyValueStore::retry() {
  if (g.dir.empty()) return false;
  if (g.store.db && !g.store.read_only) return true;
  Store fresh;
  std::string path;
  const std::string error = g.error;
  if (!open_store(fresh, path) || (fresh.read_only && g.store.db)) {
    fresh.close();
    if (g.store.db) g.error = error;  // the store in use stays as it was
    return false;
  }
  g.store.close();
  g.store = fresh;
  g.path = path;
  g.error.clear();
  if (!g.store.read_only) log("KeyValueStore: " + g.path + " is open for writing again");
  return !g.store.read_only;
}

void KeyValueStore::close() {
  g.store.close();
  g.dir.clear();
  g.path.clear();
}

bool KeyValueStore::is_open() { return g.store.db != nullptr; }
bool KeyValueStore::read_only() { return g.store.db != nullptr && g.store.read_only; }
const std::string& KeyValueStore::path() { return g.path; }
const std::string& KeyValueStore::last_error() { return g.error; }

bool KeyValueStore::has(std::string_view key) {
  if (!g.store.db) return not_open("has");
  if (!bind_text(g.store.get, 1, key)) return false;
  const int rc = sqlite3_step(g.store.get);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    g.error = sqlite3_errmsg(g.store.db);
    log("KeyValueStore: could not read '" + std::string(key) + "': " + g.error);
  }
  sqlite3_reset(g.store.get);
  sqlite3_clear_bindings(g.store.get);
  return rc == SQLITE_ROW;
}

std::string KeyValueStore::get(std::string_view key, std::string_view fallback) {
  if (!g.store.db) {
    not_open("get");
    return std::string(fallback);
  }
  std::string out(fallback);
  if (!bind_text(g.store.get, 1, key)) return out;
  const int rc = sqlite3_step(g.store.get);
  if (rc == SQLITE_ROW) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(g.store.get, 0));
    out.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(g.store.get, 0)));
  } else if (rc != SQLITE_DONE) {
    g.error = sqlite3_errmsg(g.store.db);
    log("KeyValueStore: could not read '" + std::string(key) + "': " + g.error);
  }
  sqlite3_reset(g.store.get);
  sqlite3_clear_bindings(g.store.get);
  return out;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
  if (!writable()) return not_open("set");
  if (!bind_text(g.store.set, 1, key) || !bind_text(g.store.set, 2, value)) {
    g.error = sqlite3_errmsg(g.store.db);
    sqlite3_clear_bindings(g.store.set);
    log("KeyValueStore: could not store '" + std::string(key) + "': " + g.error);
    return false;
  }
  return run_write(g.store.set, "store", key);
}

bool KeyValueStore::remove(std::string_view key) {
  if (!writable()) return not_open("remove");
  if (!bind_text(g.store.del, 1, key)) return false;
  return run_write(g.store.del, "remove", key);
}

}  // namespace eng
