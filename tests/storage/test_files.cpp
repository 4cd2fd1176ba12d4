// Data-directory files: names and full paths that resolve, hostile names and links that must
// never reach outside, odd files that must not hang or be followed, and durable writes under
// injected faults and on a real tiny file system (the old file survives, no temporary is left).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "storage_test_util.h"

using namespace eng;
using namespace storage_test;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    fs::create_directories(data);
    DataDir::set(data.string() + "//");
    // A file next to the data directory that nothing may touch.
    spill(outside, "outside secret");
  }
  int refusals() const {
    int n = 0;
    for (const auto& l : log_lines()) n += l.rfind("files: refused", 0) == 0;
    return n;
  }
  TempDir root{"files"};
  fs::path data = root.path / "data";
  fs::path outside = root.path / "outside.txt";
};

}  // namespace

TEST_F(FilesTest, PlainNamesAndFullPathsInsideTheDirectoryWork) {
  EXPECT_EQ(DataDir::path(), data.string());
  const std::string name = "varnelle_screenshot_3_5_2024_7_8_9_45.png";
  const std::string full = files::path_of(name);
  EXPECT_EQ(full, (data / name).string());

  EXPECT_FALSE(files::exists(name));
  EXPECT_FALSE(files::read_all(name));
  EXPECT_EQ(refusals(), 0);  // missing is not refused, just absent

  ASSERT_TRUE(files::write_all(full, bytes("png bytes")));
  EXPECT_TRUE(files::exists(name));
  EXPECT_EQ(*files::read_all(name), bytes("png bytes"));
  EXPECT_EQ(*files::read_all(data.string() + "//" + name), bytes("png bytes"));
  ASSERT_TRUE(files::write_all(name, {}));
  EXPECT_TRUE(files::read_all(full)->empty());
  EXPECT_TRUE(files::remove(full));
  EXPECT_FALSE(files::exists(name));
  EXPECT_TRUE(files::remove(name));  // already gone: no error
  EXPECT_EQ(listing(data), std::vector<std::string>{});
  EXPECT_EQ(refusals(), 0);
}

TEST(DataDirDefault, IsTheApplicationsPreferencePath) {
  // Runs in a fresh process: the default is taken once, before any set().
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir home{"pref"};
  EXPECT_EXIT(
      {
        ::setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        const std::string want = home.str() + "/" + settings::kAppId;
        std::exit(DataDir::path() == want && fs::is_directory(want) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, HostileNamesNeverTouchAnythingOutside) {
  fs::create_directories(data / "sub");
  spill(data / "sub" / "inner", "inner");
  const std::string d = data.string();
  const std::string cases[] = {
      "../outside.txt",
      "../../outside.txt",
      outside.string(),                      // an absolute path elsewhere
      d + "/../outside.txt",                 // starts inside, climbs out
      d + "/./../outside.txt",
      d + "/sub/inner",                      // a folder below is not the data directory either
      "sub/inner",
      d + "x/outside.txt",                   // a sibling whose name starts like ours
      "/outside.txt",
      "",
      ".",
      "..",
      d + "/",
      d + "/..",
      ".hidden",
      "back\\slash",
      std::string("nul\0/../outside.txt", 20),
      std::string(files::kMaxName + 1, 'n'),
      std::string(5000, 'n'),
  };
  for (const std::string& name : cases) {
    SCOPED_TRACE(name.substr(0, 60));
    log_clear();
    EXPECT_FALSE(files::resolve(name));
    EXPECT_EQ(files::path_of(name), "");
    EXPECT_FALSE(files::exists(name));
    EXPECT_FALSE(files::read_all(name));
    EXPECT_FALSE(files::write_all(name, bytes("overwritten")));
    EXPECT_FALSE(files::remove(name));
    EXPECT_EQ(refusals(), 6);  // every call is refused and logged
  }
  EXPECT_EQ(slurp(outside), "outside secret");
  EXPECT_EQ(slurp(data / "sub" / "inner"), "inner");
  EXPECT_EQ(listing(data), std::vector<std::string>{"sub"});
  EXPECT_EQ(listing(root.path), (std::vector<std::string>{"data", "outside.txt"}));
  // The longest plain name is still fine.
  EXPECT_TRUE(files::write_all(std::string(files::kMaxName, 'n'), bytes("ok")));
}

TEST_F(FilesTest, LinksAndOddFilesAreRefusedWithoutFollowingThem) {
  fs::create_directories(root.path / "outdir");
  spill(root.path / "outdir" / "victim", "victim");
  fs::create_symlink(outside, data / "to_file");
  fs::create_symlink(root.path / "outdir", data / "to_dir");
  fs::create_symlink(root.path / "missing", data / "dangling");
  fs::create_hard_link(outside, data / "hard");
  ASSERT_EQ(::mkfifo((data / "fifo").c_str(), 0644), 0);
  fs::create_directories(data / "folder");

  for (const char* name : {"to_file", "to_dir", "dangling", "fifo", "folder"}) {
    SCOPED_TRACE(name);
    log_clear();
    EXPECT_FALSE(files::exists(name));
    EXPECT_FALSE(files::read_all(name));  // a FIFO would block a plain open
    EXPECT_FALSE(files::write_all(name, bytes("overwritten")));
    EXPECT_FALSE(files::remove(name));
    EXPECT_GE(refusals(), 3);
  }
  EXPECT_FALSE(files::read_all("to_dir/victim"));
  EXPECT_FALSE(files::read_all("hard"));  // shares its bytes with a file outside
  EXPECT_FALSE(fs::exists(root.path / "missing"));
  EXPECT_EQ(slurp(outside), "outside secret");
  EXPECT_EQ(slurp(root.path / "outdir" / "victim"), "victim");
  for (const char* name : {"to_file", "to_dir", "dangling", "fifo", "folder"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(data / name))) << name;
}

TEST_F(FilesTest, FailedWritesKeepTheOldFileAndLeaveNoTemporary) {
  struct Case {
    const char* what;
    const char* point;
    int err;
    int nth;               // 0: every call fails
    bool succeeds;         // write_all's answer
    bool new_content;      // what the file holds afterwards
  } cases[] = {
      {"read-only directory", "posix/io/oc/open", EROFS, 0, false, false},
      {"disk full", "posix/io/rw/write", ENOSPC, 0, false, false},
      {"file sync fails", "posix/io/sync/fsync", EIO, 1, false, false},
      {"rename fails", "posix/io/dir/rename", EROFS, 0, false, false},
      {"short writes", "posix/io/rw/write/reduce", 0, 0, true, true},
      {"directory sync fails", "posix/io/sync/fsync", EIO, 2, false, true},
  };
  std::string fresh(300000, '\0');
  for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>(i * 31 % 251);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(files::write_all("photo.png", bytes("old photo")));
    log_clear();
    bool ok;
    {
      Fault f(c.point, c.err, c.nth);
      ok = files::write_all("photo.png", bytes(fresh));
    }
    EXPECT_EQ(ok, c.succeeds);
    if (!ok) {
      EXPECT_EQ(log_lines().size(), 1u);
    }
    EXPECT_EQ(slurp(data / "photo.png"), c.new_content ? fresh : "old photo");
    EXPECT_EQ(listing(data), std::vector<std::string>{"photo.png"});
    // The game goes on: the next write works.
    EXPECT_TRUE(files::write_all("photo.png", bytes("next")));
    EXPECT_EQ(slurp(data / "photo.png"), "next");
  }
}

// The same on a real file system: a photo larger than a tiny tmpfs, then the tmpfs read-only.
// Needs the right to mount, else skipped.
TEST_F(FilesTest, RealFullOrReadOnlyFileSystemFailsTheWriteAndKeepsTheOldFile) {
  TinyTmpfs tiny(data);
  if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  ASSERT_TRUE(files::write_all("photo.png", bytes("old photo")));
  log_clear();
  EXPECT_FALSE(files::write_all("photo.png", std::vector<uint8_t>(400 * 1024, 0x42)));
  EXPECT_EQ(log_lines().size(), 1u);
  EXPECT_EQ(slurp(data / "photo.png"), "old photo");
  EXPECT_EQ(listing(data), std::vector<std::string>{"photo.png"});  // the temporary is gone

  ASSERT_TRUE(tiny.set_read_only(true)) << std::strerror(errno);
  EXPECT_FALSE(files::write_all("photo.png", bytes("new photo")));
  EXPECT_FALSE(files::write_all("other.png", bytes("new photo")));
  EXPECT_FALSE(files::remove("photo.png"));
  EXPECT_TRUE(files::exists("photo.png"));
  EXPECT_EQ(*files::read_all("photo.png"), bytes("old photo"));
  EXPECT_EQ(listing(data), std::vector<std::string>{"photo.png"});
}

// Temporary names cannot be guessed: files left under the old predictable names (by a killed
// process with this same process id) neither block a write nor survive the next start. A start
// removes only regular files named exactly as our temporaries are.
TEST_F(FilesTest, LeftoverTemporariesNeitherBlockWritesNorSurviveAStart) {
  for (int n = 0; n < 300; ++n) spill(data / (".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)), "stale");
  spill(data / ".tmp-Ab3xYz0Qw9Lm", "stale");
  spill(data / "photo.png", "kept");
  spill(data / ".other", "kept");
  for (const char* other : {".tmp-Ab3xYz", ".tmp-Ab3xYz0Qw9Lm.png", ".tmp-notes", ".tmp-12-", ".tmp--3"}) spill(data / other, "kept");
  fs::create_directories(data / ".tmp-Ab3xYz0Qw9Ln");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(files::write_all("saved.png", bytes("saved " + std::to_string(i)))) << i;
  EXPECT_EQ(slurp(data / "saved.png"), "saved 2");

  DataDir::set(data.string());  // what a start does
  EXPECT_EQ(listing(data), (std::vector<std::string>{".other", ".tmp--3", ".tmp-12-", ".tmp-Ab3xYz", ".tmp-Ab3xYz0Qw9Lm.png",
                                                     ".tmp-Ab3xYz0Qw9Ln", ".tmp-notes", "photo.png", "saved.png"}));
}

// The store's own files are never reached through the file calls, whatever the name says.
TEST_F(FilesTest, TheStoresFilesAreRefused) {
  ASSERT_TRUE(KeyValueStore::open(data.string()));
  ASSERT_TRUE(KeyValueStore::set("Save", "the record"));
  spill(data / "prefs.sqlite3.broken-1", "kept aside");
  const std::string store = std::string(files::kStoreFileName);
  const std::string names[] = {store, store + "-wal", store + "-shm", store + "-journal", store + ".broken-1",
                               (data / store).string(), data.string() + "//" + store};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    log_clear();
    EXPECT_FALSE(files::remove(name));
    EXPECT_FALSE(files::read_all(name));
    EXPECT_FALSE(files::write_all(name, bytes("overwritten")));
    EXPECT_FALSE(files::exists(name));
    EXPECT_EQ(refusals(), 4);
  }
  EXPECT_EQ(KeyValueStore::get("Save"), "the record");
  KeyValueStore::close();
  ASSERT_TRUE(KeyValueStore::open(data.string()));
  EXPECT_EQ(KeyValueStore::get("Save"), "the record");
  KeyValueStore::close();
  EXPECT_EQ(slurp(data / "prefs.sqlite3.broken-1"), "kept aside");
}

// Names taken from stored data are read and deleted only when they are of the caller's family:
// plain, inside the data directory, prefix + allowed characters + suffix.
TEST_F(FilesTest, PatternLimitsWhatStoredNamesCanReach) {
  const files::NamePattern photo{"shot_", "0123456789_", ".png"};
  fs::create_directories(root.path / "outdir");
  spill(root.path / "outdir" / "shot_9.png", "outside photo");
  fs::create_symlink(root.path / "outdir" / "shot_9.png", data / "shot_8.png");
  spill(data / "shot_.png", "empty middle");
  spill(data / "shot_1.png.bak", "other suffix");
  spill(data / "notes.txt", "not a photo");
  const std::string d = data.string();
  const std::string refused_names[] = {
      "notes.txt", "shot_.png", "shot_1.png.bak", "shot_a.png", "Shot_1.png", "shot_1.PNG",
      "shot_8.png",  // a link out of the directory
      "../outdir/shot_9.png", (root.path / "outdir" / "shot_9.png").string(), d + "/../outdir/shot_9.png",
      "prefs.sqlite3", "", "shot_1/../notes.txt",
  };
  for (const std::string& name : refused_names) {
    SCOPED_TRACE(name);
    log_clear();
    EXPECT_FALSE(files::exists(name, photo));
    EXPECT_FALSE(files::read_all(name, photo));
    EXPECT_FALSE(files::remove(name, photo));
    EXPECT_EQ(refusals(), 3);
  }
  EXPECT_EQ(slurp(root.path / "outdir" / "shot_9.png"), "outside photo");
  EXPECT_EQ(listing(data), (std::vector<std::string>{"notes.txt", "shot_.png", "shot_1.png.bak", "shot_8.png"}));

  // The family itself works, by name or by full path.
  spill(data / "shot_3_5_2024_7_8_9_45.png", "photo");
  EXPECT_EQ(files::resolve(d + "/shot_3_5_2024_7_8_9_45.png", photo), "shot_3_5_2024_7_8_9_45.png");
  EXPECT_FALSE(files::resolve("notes.txt", photo));
  EXPECT_TRUE(files::exists("shot_3_5_2024_7_8_9_45.png", photo));
  EXPECT_EQ(*files::read_all(d + "/shot_3_5_2024_7_8_9_45.png", photo), bytes("photo"));
  EXPECT_TRUE(files::remove(d + "/shot_3_5_2024_7_8_9_45.png", photo));
  EXPECT_FALSE(fs::exists(data / "shot_3_5_2024_7_8_9_45.png"));
  EXPECT_TRUE(files::remove("shot_4.png", photo));  // already gone
}
