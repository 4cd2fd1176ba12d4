// Key-value store: values round-trip and survive reopening; unreadable store files are moved
// aside and the game starts empty; full disks and read-only directories fail the write and keep
// the old value; SIGKILL at random moments never loses an acknowledged value.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "engine/core/log.h"
#include "engine/storage/kv_store.h"
#include "storage_test_util.h"

using namespace eng;
using namespace storage_test;

namespace {

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
  }
  void TearDown() override { KeyValueStore::close(); }
  fs::path file() const { return dir.path / "prefs.sqlite3"; }
  // Fills a store with enough keys to span many pages, then closes it (checkpointed: one file).
  std::string make_full_store() {
    EXPECT_TRUE(KeyValueStore::open(dir.str()));
    for (int i = 0; i < 300; ++i) KeyValueStore::set("key" + std::to_string(i), std::string(400, static_cast<char>('a' + i % 26)));
    KeyValueStore::close();
    return slurp(file());
  }
  TempDir dir{"kv"};
};

}  // namespace

TEST_F(StoreTest, ValuesRoundTripAndSurviveReopening) {
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  EXPECT_EQ(KeyValueStore::path(), (dir.path / "prefs.sqlite3").string());
  EXPECT_FALSE(KeyValueStore::has("Save"));
  EXPECT_EQ(KeyValueStore::get("Save", "none"), "none");

  const std::string nul_inside("a\0b", 3);
  const std::string big(1 << 20, 'x');
  const std::pair<std::string, std::string> entries[] = {
      {"Save", R"({"selectContentUniqueCount":2,"showInterUniqueCount":0})"},
      {"quote'\"; DROP TABLE kv; --", "value with 'quotes'"},
      {"ключ ✓", "значение ✓"},
      {nul_inside, nul_inside},
      {"", "empty key"},
      {"empty value", ""},
      {"big", big},
  };
  for (const auto& [k, v] : entries) ASSERT_TRUE(KeyValueStore::set(k, v)) << k;
  ASSERT_TRUE(KeyValueStore::set("Save", R"({"selectContentUniqueCount":3,"showInterUniqueCount":0})"));
  ASSERT_TRUE(KeyValueStore::remove("quote'\"; DROP TABLE kv; --"));
  EXPECT_TRUE(KeyValueStore::remove("never stored"));

  KeyValueStore::close();
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  EXPECT_EQ(KeyValueStore::get("Save"), R"({"selectContentUniqueCount":3,"showInterUniqueCount":0})");
  EXPECT_FALSE(KeyValueStore::has("quote'\"; DROP TABLE kv; --"));
  EXPECT_EQ(KeyValueStore::get("ключ ✓"), "значение ✓");
  EXPECT_EQ(KeyValueStore::get(nul_inside), nul_inside);
  EXPECT_FALSE(KeyValueStore::has("a"));  // the key is not cut at its NUL
  EXPECT_EQ(KeyValueStore::get(""), "empty key");
  EXPECT_TRUE(KeyValueStore::has("empty value"));
  EXPECT_EQ(KeyValueStore::get("empty value", "fallback"), "");
  EXPECT_EQ(KeyValueStore::get("big"), big);
}

TEST_F(StoreTest, ClosedStoreAnswersEmptyAndRefusesWrites) {
  EXPECT_FALSE(KeyValueStore::is_open());
  EXPECT_FALSE(KeyValueStore::has("Save"));
  EXPECT_EQ(KeyValueStore::get("Save", "fallback"), "fallback");
  EXPECT_FALSE(KeyValueStore::set("Save", "x"));
  EXPECT_FALSE(KeyValueStore::last_error().empty());
  EXPECT_FALSE(KeyValueStore::remove("Save"));
  // A data directory that cannot be made: a file stands where it should be.
  spill(dir.path / "blocker", "file");
  EXPECT_FALSE(KeyValueStore::open((dir.path / "blocker" / "data").string()));
  EXPECT_FALSE(KeyValueStore::is_open());
  // Nested directories that do not exist yet are made.
  EXPECT_TRUE(KeyValueStore::open((dir.path / "a" / "b").string()));
}

TEST_F(StoreTest, UnreadableStoreIsMovedAsideAndTheGameStartsEmpty) {
  struct Case {
    const char* what;
    std::function<void(StoreTest&)> damage;
  } cases[] = {
      {"not a database", [](StoreTest& t) { spill(t.file(), std::string(5000, 'z')); }},
      {"header only", [](StoreTest& t) { spill(t.file(), std::string("SQLite format 3\0", 16) + std::string(84, '\xff')); }},
      {"truncated copy",
       [](StoreTest& t) {
         const std::string whole = t.make_full_store();
         spill(t.file(), whole.substr(0, whole.size() / 3));
       }},
      {"damaged pages",
       [](StoreTest& t) {
         std::string whole = t.make_full_store();
         for (size_t i = 4096 * 2; i < 4096 * 6 && i < whole.size(); ++i) whole[i] = static_cast<char>(0xA5);
         spill(t.file(), whole);
       }},
      {"a directory in its place", [](StoreTest& t) { fs::create_directories(t.file() / "inside"); }},
      {"another program's database",
       [](StoreTest& t) {
         sqlite3* db = nullptr;
         sqlite3_open(t.file().c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE kv(a INTEGER, b BLOB); INSERT INTO kv VALUES(1, x'00');", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path);
    fs::create_directories(dir.path);
    log_clear();
    c.damage(*this);
    const bool was_dir = fs::is_directory(file());
    const std::string before = was_dir ? "" : slurp(file());

    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    EXPECT_TRUE(logged("moved aside to " + file().string() + ".broken-1"));
    EXPECT_FALSE(KeyValueStore::has("key1"));
    // The unreadable file is kept as it was.
    const fs::path kept = file().string() + ".broken-1";
    if (was_dir) {
      EXPECT_TRUE(fs::exists(kept / "inside"));
    } else {
      EXPECT_TRUE(slurp(kept) == before) << "the moved-aside copy differs from the file";
    }
    // The fresh store works and persists.
    ASSERT_TRUE(KeyValueStore::set("Save", "fresh"));
    KeyValueStore::close();
    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    EXPECT_EQ(KeyValueStore::get("Save"), "fresh");
    KeyValueStore::close();
  }
}

TEST_F(StoreTest, SecondBreakageKeepsTheFirstCopy) {
  spill(file(), "first garbage");
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  KeyValueStore::close();
  spill(file(), "second garbage");
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  EXPECT_EQ(slurp(file().string() + ".broken-1"), "first garbage");
  EXPECT_EQ(slurp(file().string() + ".broken-2"), "second garbage");
}

TEST_F(StoreTest, EmptyFileIsAnEmptyStoreNotABrokenOne) {
  spill(file(), "");
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  EXPECT_FALSE(fs::exists(file().string() + ".broken-1"));
  EXPECT_TRUE(KeyValueStore::set("k", "v"));
}

// ---- faults ------------------------------------------------------------------------------------

TEST_F(StoreTest, FullDiskOrReadOnlyFailsTheWriteAndKeepsTheOldValue) {
  struct Case {
    const char* what;
    std::vector<const char*> points;
    int err;
  } cases[] = {
      {"disk full", {"posix/io/rw/pwrite", "posix/io/rw/write"}, ENOSPC},
      {"read-only file system", {"posix/io/rw/pwrite", "posix/io/rw/write"}, EROFS},
      {"I/O error", {"posix/io/rw/pwrite", "posix/io/rw/write"}, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path);
    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    ASSERT_TRUE(KeyValueStore::set("Save", "old"));
    ASSERT_TRUE(KeyValueStore::set("saved_screenshots", "index"));
    log_clear();
    {
      std::vector<std::unique_ptr<Fault>> faults;
      for (const char* p : c.points) faults.push_back(std::make_unique<Fault>(p, c.err));
      EXPECT_FALSE(KeyValueStore::set("Save", "new " + std::string(20000, 'n')));
      EXPECT_FALSE(KeyValueStore::last_error().empty());
      EXPECT_TRUE(logged("could not store 'Save'"));
      EXPECT_FALSE(KeyValueStore::remove("saved_screenshots"));
      // The game keeps running on what it had.
      EXPECT_EQ(KeyValueStore::get("Save"), "old");
      EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
    }
    EXPECT_TRUE(KeyValueStore::set("later", "works again"));
    KeyValueStore::close();
    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    EXPECT_EQ(KeyValueStore::get("Save"), "old");
    EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
    EXPECT_EQ(KeyValueStore::get("later"), "works again");
    EXPECT_FALSE(fs::exists(file().string() + ".broken-1"));
    KeyValueStore::close();
  }
}

TEST_F(StoreTest, FailedSyncIsReportedAndLeavesOldOrNewNeverTorn) {
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  ASSERT_TRUE(KeyValueStore::set("Save", "old"));
  const std::string fresh = "new " + std::string(20000, 'n');
  {
    Fault a("posix/io/sync/fdatasync", EIO), b("posix/io/sync/fsync", EIO);
    EXPECT_FALSE(KeyValueStore::set("Save", fresh));
  }
  KeyValueStore::close();
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  const std::string now = KeyValueStore::get("Save");
  EXPECT_TRUE(now == "old" || now == fresh) << now.substr(0, 40);
  EXPECT_TRUE(KeyValueStore::set("Save", "after"));
}

TEST_F(StoreTest, StoreThatCannotBeOpenedStaysClosedAndUntouched) {
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  ASSERT_TRUE(KeyValueStore::set("Save", "old"));
  KeyValueStore::close();
  const std::string before = slurp(file());
  const auto names = listing(dir.path);
  {
    Fault f("posix/io/oc/open", EROFS);
    EXPECT_FALSE(KeyValueStore::open(dir.str()));
    EXPECT_FALSE(KeyValueStore::is_open());
    EXPECT_FALSE(KeyValueStore::set("Save", "new"));  // tries again, and fails again
    EXPECT_EQ(KeyValueStore::get("Save", "default"), "default");
  }
  KeyValueStore::close();
  EXPECT_EQ(slurp(file()), before);
  EXPECT_EQ(listing(dir.path), names);
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
}

// A read error at start-up says nothing about the file: a passing one is retried and the store
// opens with its data; a lasting one leaves the store closed and the file untouched, and the next
// write tries again once the fault is gone.
TEST_F(StoreTest, ReadErrorsOnOpenNeverMoveTheStoreAside) {
  struct Case {
    const char* what;
    int nth;  // 0: every read fails
    bool opens;
  } cases[] = {
      {"one failed read", 1, true},
      {"a failed read later in the check", 3, true},
      {"every read fails", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path);
    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    ASSERT_TRUE(KeyValueStore::set("Save", "old"));
    KeyValueStore::close();
    const std::string before = slurp(file());
    bool opened;
    {
      Fault f("posix/io/rw/pread", EIO, c.nth);
      opened = KeyValueStore::open(dir.str());
      if (!c.opens) {
        EXPECT_FALSE(KeyValueStore::set("Save", "during the fault"));
      }
    }
    EXPECT_EQ(opened, c.opens);
    for (const std::string& name : listing(dir.path)) EXPECT_EQ(name.find(".broken"), std::string::npos) << name;
    EXPECT_TRUE(slurp(file()) == before) << "the store file changed";
    if (c.opens) {
      EXPECT_EQ(KeyValueStore::get("Save"), "old");
    }
    // The fault is gone: the next write opens the store by itself and keeps what was there.
    EXPECT_TRUE(KeyValueStore::set("next", "written"));
    EXPECT_TRUE(KeyValueStore::is_open());
    EXPECT_EQ(KeyValueStore::get("Save"), "old");
    KeyValueStore::close();
  }
}

TEST_F(StoreTest, StoreLeftClosedAtStartIsRetriedOnDemand) {
  ASSERT_TRUE(KeyValueStore::open(dir.str()));
  ASSERT_TRUE(KeyValueStore::set("Save", "old"));
  KeyValueStore::close();
  {
    Fault f("posix/io/oc/open", EACCES);
    EXPECT_FALSE(KeyValueStore::open(dir.str()));
    EXPECT_FALSE(KeyValueStore::retry());  // still failing: stays closed
  }
  EXPECT_FALSE(KeyValueStore::is_open());
  EXPECT_TRUE(KeyValueStore::retry());  // what the game does on resume
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
  EXPECT_TRUE(KeyValueStore::retry());  // open already: nothing to do
  // A store closed on purpose is not reopened behind the caller's back.
  KeyValueStore::close();
  EXPECT_FALSE(KeyValueStore::set("Save", "new"));
  EXPECT_FALSE(KeyValueStore::is_open());
}

TEST_F(StoreTest, OnlyTheNewestFewAsideCopiesAreKept) {
  for (int i = 1; i <= 6; ++i) {
    spill(file(), "garbage " + std::to_string(i));
    ASSERT_TRUE(KeyValueStore::open(dir.str()));
    KeyValueStore::close();
  }
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"prefs.sqlite3", "prefs.sqlite3.broken-4",
                                                         "prefs.sqlite3.broken-5", "prefs.sqlite3.broken-6"}));
  EXPECT_EQ(slurp(file().string() + ".broken-4"), "garbage 4");
  EXPECT_EQ(slurp(file().string() + ".broken-6"), "garbage 6");
}

// Homes and storage paths are often reached through links: any link on the way to the directory
// is fine; only a link planted at the store file itself is never followed.
TEST_F(StoreTest, LinksOnTheWayToTheDirectoryDoNotStopSaving) {
  fs::create_directories(dir.path / "real" / "home");
  fs::create_directory_symlink(dir.path / "real", dir.path / "link");
  fs::create_directory_symlink(dir.path / "link" / "home", dir.path / "home");
  for (const fs::path& at : {dir.path / "link" / "home" / "data", dir.path / "home"}) {
    SCOPED_TRACE(at.string());
    log_clear();
    ASSERT_TRUE(KeyValueStore::open(at.string())) << KeyValueStore::last_error();
    EXPECT_FALSE(KeyValueStore::read_only());
    EXPECT_EQ(KeyValueStore::path(), fs::canonical(at).string() + "/prefs.sqlite3");
    ASSERT_TRUE(KeyValueStore::set("Save", at.string()));
    KeyValueStore::close();
    ASSERT_TRUE(KeyValueStore::open(at.string()));
    EXPECT_EQ(KeyValueStore::get("Save"), at.string());
    KeyValueStore::close();
  }
  // A link at the store file: its target is neither read nor written.
  const fs::path elsewhere = dir.path / "elsewhere.sqlite3";
  spill(elsewhere, "someone else's file");
  fs::create_directories(dir.path / "planted");
  fs::create_symlink(elsewhere, dir.path / "planted" / "prefs.sqlite3");
  ASSERT_TRUE(KeyValueStore::open((dir.path / "planted").string()));
  ASSERT_TRUE(KeyValueStore::set("Save", "mine"));
  KeyValueStore::close();
  EXPECT_EQ(slurp(elsewhere), "someone else's file");
  EXPECT_FALSE(fs::is_symlink(dir.path / "planted" / "prefs.sqlite3"));
}

// The same faults on a real file system: a tiny tmpfs mounted read-only, then written full.
// Needs the right to mount (root with CAP_SYS_ADMIN), else skipped.
TEST_F(StoreTest, RealReadOnlyThenFullFileSystemKeepsWhatWasStored) {
  const fs::path mount_point = dir.path / "tiny ?#%20";  // characters that mean something in a URI
  TinyTmpfs tiny(mount_point);
  if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const std::string at = mount_point.string();
  const std::string file = at + "/prefs.sqlite3";
  ASSERT_TRUE(KeyValueStore::open(at));
  ASSERT_TRUE(KeyValueStore::set("Save", "old"));
  ASSERT_TRUE(KeyValueStore::set("saved_screenshots", "index"));
  KeyValueStore::close();

  // Read-only: the game still reads what it stored; writes fail and nothing changes on disk.
  ASSERT_TRUE(tiny.set_read_only(true)) << std::strerror(errno);
  const std::string before = slurp(file);
  const auto names = listing(at);
  log_clear();
  ASSERT_TRUE(KeyValueStore::open(at)) << "a store that can be read is opened";
  EXPECT_TRUE(logged("opened it read-only"));
  EXPECT_TRUE(KeyValueStore::read_only());
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
  EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
  EXPECT_FALSE(KeyValueStore::set("Save", "new"));
  EXPECT_FALSE(KeyValueStore::last_error().empty());
  EXPECT_FALSE(KeyValueStore::remove("saved_screenshots"));
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
  KeyValueStore::close();
  EXPECT_FALSE(KeyValueStore::read_only());
  EXPECT_EQ(slurp(file), before);
  EXPECT_EQ(listing(at), names);

  // Full: a value larger than the whole file system fails; the old one stays, also after reopening.
  ASSERT_TRUE(tiny.set_read_only(false)) << std::strerror(errno);
  ASSERT_TRUE(KeyValueStore::open(at));
  EXPECT_FALSE(KeyValueStore::read_only());
  EXPECT_FALSE(KeyValueStore::set("Save", std::string(400 * 1024, 'n')));
  EXPECT_FALSE(KeyValueStore::last_error().empty());
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
  KeyValueStore::close();
  ASSERT_TRUE(KeyValueStore::open(at));
  EXPECT_EQ(KeyValueStore::get("Save"), "old");
  EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
  EXPECT_FALSE(fs::exists(file + ".broken-1"));
}

// A full disk: the store that is there opens for reading, whether or not an earlier failed open
// left its empty -wal and short -shm behind; read_only() says writes cannot succeed; once space
// is free again the next write reopens the store for writing.
TEST_F(StoreTest, RealFullFileSystemOpensTheStoreForReading) {
  const fs::path at = dir.path / "tiny";
  TinyTmpfs tiny(at);
  if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const std::string file = (at / "prefs.sqlite3").string();
  for (const bool leftovers : {false, true}) {
    SCOPED_TRACE(leftovers ? "with a leftover -wal and -shm" : "clean");
    for (const auto& e : fs::directory_iterator(at)) fs::remove_all(e.path());
    ASSERT_TRUE(KeyValueStore::open(at.string()));
    ASSERT_TRUE(KeyValueStore::set("Save", "old"));
    ASSERT_TRUE(KeyValueStore::set("saved_screenshots", "index"));
    KeyValueStore::close();
    if (leftovers) {
      spill(file + "-wal", "");
      spill(file + "-shm", "abc");
    }
    // Fill every free byte.
    {
      std::ofstream filler(at / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<long>(block.size()))) filler.flush();
    }
    {
      std::ofstream more(at / "filler2", std::ios::binary);
      more << 'x';
    }
    log_clear();
    ASSERT_TRUE(KeyValueStore::open(at.string())) << KeyValueStore::last_error();
    EXPECT_TRUE(KeyValueStore::read_only());
    EXPECT_EQ(KeyValueStore::get("Save"), "old");
    EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
    EXPECT_TRUE(KeyValueStore::has("Save"));
    EXPECT_FALSE(KeyValueStore::set("Save", "new"));
    EXPECT_EQ(KeyValueStore::get("Save"), "old");
    EXPECT_FALSE(fs::exists(file + ".broken-1"));

    fs::remove(at / "filler");
    EXPECT_TRUE(KeyValueStore::set("Save", "after"));
    EXPECT_FALSE(KeyValueStore::read_only());
    EXPECT_EQ(KeyValueStore::get("saved_screenshots"), "index");
    KeyValueStore::close();
    ASSERT_TRUE(KeyValueStore::open(at.string()));
    EXPECT_EQ(KeyValueStore::get("Save"), "after");
    KeyValueStore::close();
  }
}

// A read-only directory that still holds a -wal (empty, or with commits in it): the store opens,
// every committed value reads, and read_only() says so.
TEST_F(StoreTest, RealReadOnlyDirectoryWithALeftoverWalIsReadOnly) {
  const fs::path at = dir.path / "tiny";
  TinyTmpfs tiny(at);
  if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const std::string file = (at / "prefs.sqlite3").string();
  struct Case {
    const char* what;
    bool commits_in_wal;
  } cases[] = {{"empty -wal", false}, {"commits in the -wal", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tiny.set_read_only(false));
    for (const auto& e : fs::directory_iterator(at)) fs::remove_all(e.path());
    ASSERT_TRUE(KeyValueStore::open(at.string()));
    ASSERT_TRUE(KeyValueStore::set("Save", "old"));
    KeyValueStore::close();
    if (c.commits_in_wal) {
      // A second connection keeps the WAL from being checkpointed away when the first closes.
      sqlite3* keep = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &keep), SQLITE_OK);
      sqlite3_exec(keep, "PRAGMA wal_autocheckpoint=0; BEGIN; SELECT * FROM kv; COMMIT;", nullptr, nullptr, nullptr);
      ASSERT_TRUE(KeyValueStore::open(at.string()));
      ASSERT_TRUE(KeyValueStore::set("Save", "in the wal"));
      KeyValueStore::close();
      // Copy the files as a killed process would leave them, then let the connection go.
      const std::string main_bytes = slurp(file), wal = slurp(file + "-wal"), shm = slurp(file + "-shm");
      ASSERT_GT(wal.size(), 32u);
      sqlite3_close(keep);
      for (const auto& e : fs::directory_iterator(at)) fs::remove_all(e.path());
      spill(file, main_bytes);
      spill(file + "-wal", wal);
      spill(file + "-shm", shm);
    } else {
      spill(file + "-wal", "");
    }
    ASSERT_TRUE(tiny.set_read_only(true)) << std::strerror(errno);
    ASSERT_TRUE(KeyValueStore::open(at.string())) << KeyValueStore::last_error();
    EXPECT_TRUE(KeyValueStore::read_only());
    EXPECT_EQ(KeyValueStore::get("Save"), c.commits_in_wal ? "in the wal" : "old");
    EXPECT_FALSE(KeyValueStore::set("Save", "new"));
    KeyValueStore::close();
  }
}

// ---- SIGKILL during writes -----------------------------------------------------------------------

namespace {

// A value that can only be whole: its length and bytes follow from the key and sequence number.
std::string make_value(int key, uint64_t seq) {
  std::string v = "k" + std::to_string(key) + ";seq=" + std::to_string(seq) + ";";
  const size_t len = 16 + static_cast<size_t>((seq * 7919) % 60000);
  for (size_t i = 0; i < len; ++i) v += static_cast<char>('a' + (seq + i) % 26);
  return v;
}

uint64_t seq_of(const std::string& v) {
  const size_t at = v.find(";seq=");
  return at == std::string::npos ? 0 : std::strtoull(v.c_str() + at + 5, nullptr, 10);
}

struct Ack {
  int32_t key;
  uint64_t seq;
};

constexpr int kKeys = 7;

[[noreturn]] void writer(const std::string& dir, int round, int ack_fd) {
  if (!KeyValueStore::open(dir)) ::_exit(2);
  for (uint64_t i = 0;; ++i) {
    const int key = static_cast<int>((i + static_cast<uint64_t>(round)) % kKeys);  // each round starts elsewhere
    const uint64_t seq = static_cast<uint64_t>(round + 1) * 1000000 + i;
    if (!KeyValueStore::set("k" + std::to_string(key), make_value(key, seq))) ::_exit(3);
    const Ack a{key, seq};
    if (::write(ack_fd, &a, sizeof a) != static_cast<ssize_t>(sizeof a)) ::_exit(4);
  }
}

}  // namespace

TEST_F(StoreTest, KilledWriterNeverLosesAnAcknowledgedValue) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::map<int, uint64_t> acked;  // key -> newest acknowledged sequence number
  int killed = 0, killed_while_writing = 0;

  for (int round = 0; round < 100; ++round) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(p[0]);
      writer(dir.str(), round, p[1]);
    }
    ::close(p[1]);
    int round_acks = 0;
    auto take = [&](int timeout_ms) {
      pollfd pf{p[0], POLLIN, 0};
      while (::poll(&pf, 1, timeout_ms) > 0) {
        Ack a;
        if (::read(p[0], &a, sizeof a) != static_cast<ssize_t>(sizeof a)) return;
        acked[a.key] = std::max(acked[a.key], a.seq);
        ++round_acks;
        timeout_ms = 0;
      }
    };
    // Every fifth round kills early, while the store is opening or recovering; the others wait
    // for the first commit and kill at a random moment among the writes that follow.
    const bool during_open = round % 5 == 0;
    if (!during_open) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (round_acks == 0 && std::chrono::steady_clock::now() < limit) take(10);
      ASSERT_GT(round_acks, 0) << "round " << round << ": the writer never committed";
    }
    const int us = std::uniform_int_distribution<int>(0, during_open ? 3000 : 15000)(rng);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) take(1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    take(0);
    ::close(p[0]);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++killed;
      killed_while_writing += round_acks > 0;
    } else {
      ADD_FAILURE() << "writer ended by itself in round " << round << " with status " << status;
    }

    ASSERT_TRUE(KeyValueStore::open(dir.str())) << "round " << round;
    ASSERT_FALSE(fs::exists(file().string() + ".broken-1")) << "round " << round;
    for (const auto& [key, seq] : acked) {
      const std::string v = KeyValueStore::get("k" + std::to_string(key));
      const uint64_t got = seq_of(v);
      ASSERT_GE(got, seq) << "round " << round << ": acknowledged value of k" << key << " lost";
      ASSERT_TRUE(v == make_value(key, got)) << "round " << round << ": torn value of k" << key;
    }
    KeyValueStore::close();
  }
  EXPECT_EQ(killed, 100);
  EXPECT_GE(killed_while_writing, 80);
  EXPECT_EQ(static_cast<int>(acked.size()), kKeys);
}
