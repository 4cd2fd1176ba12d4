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
#include <filesystem>

#include "engine/core/log.h"

namespace eng {
namespace {

struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  std::string path;
  std::string error;
  bool read_only = false;
};
Store g;

enum class Opened { Ok, Broken, Failed };

// Codes that say the file itself cannot be read as our store, so moving it aside helps.
bool is_broken(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a database, but not laid out as ours
      return true;
    case SQLITE_IOERR:
      return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_CORRUPTFS;
    default:
      return false;
  }
}

void finalize_all() {
  sqlite3_finalize(g.get);
  sqlite3_finalize(g.set);
  sqlite3_finalize(g.del);
  g.get = g.set = g.del = nullptr;
  if (g.db) sqlite3_close_v2(g.db);
  g.db = nullptr;
}

Opened fail(Opened kind, std::string why) {
  g.error = std::move(why);
  finalize_all();
  return kind;
}

Opened broken_or_failed(int rc) { return fail(is_broken(rc) ? Opened::Broken : Opened::Failed, sqlite3_errmsg(g.db)); }

bool prepare_statements(int& rc) {
  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&g.get, "SELECT value FROM kv WHERE key = ?1"},
      {&g.set, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&g.del, "DELETE FROM kv WHERE key = ?1"},
  };
  for (const auto& s : statements) {
    rc = sqlite3_prepare_v3(g.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// The file as an SQLite URI that opens it read-only and promises it will not change, which lets a
// WAL store be read where its -shm and -wal companions cannot be created.
std::string immutable_uri(const std::string& file) {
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
  return uri + "?mode=ro&immutable=1";
}

// Opens the store in three steps: read-only checks (so a file we cannot use is moved aside exactly
// as we found it), then the journal settings and the table, then the statements. With `read_only`
// an existing store is opened for reading only and left exactly as it is.
Opened try_open(const std::string& file, bool read_only) {
  struct stat st{};
  const bool present = ::lstat(file.c_str(), &st) == 0;
  if (present && !S_ISREG(st.st_mode)) return fail(Opened::Broken, "not a regular file");
  if (read_only && !present) return fail(Opened::Failed, "no store to read");

  int rc = read_only ? sqlite3_open_v2(immutable_uri(file).c_str(), &g.db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr)
                     : sqlite3_open_v2(file.c_str(), &g.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Opening reads the header already, so read errors can show up here.
  if (rc != SQLITE_OK) return g.db ? broken_or_failed(sqlite3_extended_errcode(g.db)) : fail(Opened::Failed, sqlite3_errstr(rc));
  sqlite3_extended_result_codes(g.db, 1);
  sqlite3_busy_timeout(g.db, 2000);

  // Reads every page: garbage shows as NOTADB, torn or missing pages as a verdict other than "ok".
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(g.db, "PRAGMA quick_check", -1, &check, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(check)) == SQLITE_ROW)
      if (verdict.empty()) verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) return broken_or_failed(rc);
  if (verdict != "ok") return fail(Opened::Broken, "integrity check: " + verdict);

  // A table named kv laid out differently (another program's file) cannot be used.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(g.db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", -1, &probe, nullptr);
  if (rc != SQLITE_OK) return broken_or_failed(rc);
  rc = sqlite3_step(probe);
  const bool has_table = rc == SQLITE_ROW;
  sqlite3_finalize(probe);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return broken_or_failed(rc);
  if (has_table && !prepare_statements(rc)) return fail(Opened::Broken, sqlite3_errmsg(g.db));
  if (read_only) return has_table ? Opened::Ok : fail(Opened::Failed, "no store to read");

  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;";
  rc = sqlite3_exec(g.db, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return broken_or_failed(rc);
  if (!has_table && !prepare_statements(rc)) return broken_or_failed(rc);
  return Opened::Ok;
}

bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// Renames the store file (and its journals) to the first free prefs.sqlite3.broken-N.
bool move_aside(const std::string& file, std::string& moved_to) {
  for (int n = 1; n < 10000; ++n) {
    const std::string to = file + ".broken-" + std::to_string(n);
    if (exists(to) || exists(to + "-wal") || exists(to + "-journal")) continue;
    if (std::rename(file.c_str(), to.c_str()) != 0) {
      moved_to = std::strerror(errno);
      return false;
    }
    for (const char* companion : {"-wal", "-journal"})
      if (exists(file + companion)) std::rename((file + companion).c_str(), (to + companion).c_str());
    std::remove((file + "-shm").c_str());  // an index rebuilt from the WAL; never data
    moved_to = to;
    return true;
  }
  moved_to = "no free name";
  return false;
}

bool bind_text(sqlite3_stmt* st, int index, std::string_view text) {
  return sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

// Runs a prepared write to completion; the statement is reset whatever happens.
bool run_write(sqlite3_stmt* st, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) {
    g.error.clear();
    return true;
  }
  g.error = sqlite3_errmsg(g.db);
  log("KeyValueStore: could not " + std::string(what) + " '" + std::string(key) + "': " + g.error);
  return false;
}

bool not_open(std::string_view what) {
  g.error = "the store is not open";
  log_once("kv-not-open", "KeyValueStore: " + std::string(what) + " while the store is not open");
  return false;
}

}  // namespace

bool KeyValueStore::open(const std::string& data_dir) {
  close();
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    g.error = ec.message();
    log("KeyValueStore: cannot create " + data_dir + ": " + g.error);
    return false;
  }
  const std::string file = data_dir + "/prefs.sqlite3";
  Opened r = try_open(file, false);
  if (r == Opened::Broken) {
    std::string moved_to;
    if (!move_aside(file, moved_to)) {
      log("KeyValueStore: " + file + " cannot be read (" + g.error + ") and cannot be moved aside: " + moved_to);
      return false;
    }
    log("KeyValueStore: " + file + " cannot be read (" + g.error + "); moved aside to " + moved_to +
        ", starting with an empty store");
    r = try_open(file, false);
  }
  // A read-only or full file system: what was stored can still be read, so the game keeps its
  // record and its photo index for this run; every write fails and says why. (With a -wal file
  // present SQLite already falls back to reading by itself; reading the main file alone would
  // miss the commits in it.)
  if (r == Opened::Failed && exists(file) && !exists(file + "-wal")) {
    const std::string why = g.error;
    if (try_open(file, true) == Opened::Ok) {
      log("KeyValueStore: cannot write " + file + " (" + why + "); opened it read-only, changes will not be kept");
      g.path = file;
      g.error.clear();
      g.read_only = true;
      return true;
    }
    g.error = why;
  }
  if (r != Opened::Ok) {
    log("KeyValueStore: cannot open " + file + ": " + g.error);
    return false;
  }
  g.path = file;
  g.error.clear();
  return true;
}

void KeyValueStore::close() {
  finalize_all();
  g.path.clear();
  g.read_only = false;
}

bool KeyValueStore::is_open() { return g.db != nullptr; }
bool KeyValueStore::read_only() { return g.db != nullptr && g.read_only; }
const std::string& KeyValueStore::path() { return g.path; }
const std::string& KeyValueStore::last_error() { return g.error; }

bool KeyValueStore::has(std::string_view key) {
  if (!g.db) return not_open("has");
  if (!bind_text(g.get, 1, key)) return false;
  const int rc = sqlite3_step(g.get);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    g.error = sqlite3_errmsg(g.db);
    log("KeyValueStore: could not read '" + std::string(key) + "': " + g.error);
  }
  sqlite3_reset(g.get);
  sqlite3_clear_bindings(g.get);
  return rc == SQLITE_ROW;
}

std::string KeyValueStore::get(std::string_view key, std::string_view fallback) {
  if (!g.db) {
    not_open("get");
    return std::string(fallback);
  }
  std::string out(fallback);
  if (!bind_text(g.get, 1, key)) return out;
  const int rc = sqlite3_step(g.get);
  if (rc == SQLITE_ROW) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(g.get, 0));
    out.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(g.get, 0)));
  } else if (rc != SQLITE_DONE) {
    g.error = sqlite3_errmsg(g.db);
    log("KeyValueStore: could not read '" + std::string(key) + "': " + g.error);
  }
  sqlite3_reset(g.get);
  sqlite3_clear_bindings(g.get);
  return out;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
  if (!g.db) return not_open("set");
  if (!bind_text(g.set, 1, key) || !bind_text(g.set, 2, value)) {
    g.error = sqlite3_errmsg(g.db);
    sqlite3_clear_bindings(g.set);
    log("KeyValueStore: could not store '" + std::string(key) + "': " + g.error);
    return false;
  }
  return run_write(g.set, "store", key);
}

bool KeyValueStore::remove(std::string_view key) {
  if (!g.db) return not_open("remove");
  if (!bind_text(g.del, 1, key)) return false;
  return run_write(g.del, "remove", key);
}

}  // namespace eng
