// Screenshot store: saving, counting, paths, textures and deletes by tag; the stored index shape
// and file names; hostile records that must reach nothing but photo files; an unreadable index;
// full storage; and SIGKILL during saves, deletes and record writes never losing an acknowledged
// photo nor leaving a record without its whole photo.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "gallery/ScreenshotManager.h"
#include "services/Save.h"
#include "storage_test_util.h"

using namespace storage_test;
using namespace std::chrono;

namespace {

// 5 March 2024, 07:08:09.045 UTC.
system_clock::time_point g_now;
system_clock::time_point fixed_now() { return g_now; }
constexpr auto kMarch5 = sys_days{year{2024} / 3 / 5} + hours{7} + minutes{8} + seconds{9} + milliseconds{45};

std::shared_ptr<eng::Sprite> photo(int seed, int w = 24, int h = 16) {
  eng::Image im = eng::Image::make(w, h);
  for (size_t i = 0; i < im.rgba.size(); ++i) im.rgba[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed) * 31);
  return eng::Sprite::from_texture(eng::Texture::from_image(std::move(im)));
}

class ScreenshotStore : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log_set_echo(false);
    eng::log_clear();
    fs::create_directories(data);
    eng::DataDir::set(data.string());
    ASSERT_TRUE(eng::KeyValueStore::open(data.string()));
    g_now = kMarch5;
    store().now = &fixed_now;
  }
  void TearDown() override { eng::KeyValueStore::close(); }
  ScreenshotManager& store() { return ScreenshotManager::Instance(); }
  std::string path_of(const std::string& name) const { return (data / name).string(); }
  bool save(int seed, const std::string& tag) {
    const bool ok = store().SaveScreenshot(photo(seed), tag);
    g_now += milliseconds(1001);
    return ok;
  }
  std::string index_text() const { return eng::KeyValueStore::get(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY, "<none>"); }

  eng::World world;
  TempDir root{"shots"};
  fs::path data = root.path / "data";
};

}  // namespace

TEST_F(ScreenshotStore, SavesCountsFindsAndDeletesByTag) {
  EXPECT_EQ(store().GetScreenshotCount("A"), 0);
  EXPECT_FALSE(store().GetScreenshotPath(0, "A"));
  EXPECT_FALSE(store().GetScreenshotTexture(0, "A"));
  store().DeleteScreenshotFile(0, "A");
  EXPECT_FALSE(eng::KeyValueStore::has(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY));

  ASSERT_TRUE(save(1, "A"));
  ASSERT_TRUE(save(2, "B"));
  ASSERT_TRUE(save(3, "A"));
  const std::string first = path_of("varnelle_screenshot_3_5_2024_7_8_9_45.png");
  const std::string second = path_of("varnelle_screenshot_3_5_2024_7_8_10_46.png");
  const std::string third = path_of("varnelle_screenshot_3_5_2024_7_8_11_47.png");
  EXPECT_EQ(index_text(), R"({"savedScreenshots":[{"filePath":")" + first + R"(","sortingTag":"A"},{"filePath":")" + second +
                              R"(","sortingTag":"B"},{"filePath":")" + third + R"(","sortingTag":"A"}]})");
  EXPECT_EQ(store().GetScreenshotCount("A"), 2);
  EXPECT_EQ(store().GetScreenshotCount("B"), 1);
  EXPECT_EQ(store().GetScreenshotCount("a"), 0);  // exact, case-sensitive
  EXPECT_EQ(store().GetScreenshotPath(0, "A"), first);
  EXPECT_EQ(store().GetScreenshotPath(1, "A"), third);
  EXPECT_FALSE(store().GetScreenshotPath(2, "A"));
  EXPECT_FALSE(store().GetScreenshotPath(-1, "A"));
  EXPECT_FALSE(store().GetScreenshotPath(0, "a"));

  // The file is the PNG of the whole texture, nothing more.
  const auto decoded = eng::png_decode(*eng::files::read_all(third));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rgba, photo(3)->texture->pixels().rgba);
  const eng::TexturePtr t = store().GetScreenshotTexture(1, "A");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 24);
  EXPECT_EQ(t->pixels().rgba, photo(3)->texture->pixels().rgba);
  EXPECT_NE(t, store().GetScreenshotTexture(1, "A"));  // a new texture every call

  store().DeleteScreenshotFile(0, "A");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(store().GetScreenshotPath(0, "A"), third);
  EXPECT_EQ(store().GetScreenshotPath(0, "B"), second);
  EXPECT_EQ(index_text(), R"({"savedScreenshots":[{"filePath":")" + second + R"(","sortingTag":"B"},{"filePath":")" + third +
                              R"(","sortingTag":"A"}]})");
  store().DeleteScreenshotFile(5, "B");  // past the end: nothing changes
  EXPECT_EQ(store().GetScreenshotCount("B"), 1);
}

TEST_F(ScreenshotStore, FileNamesAreTheUtcTimeWithoutLeadingZeros) {
  const struct {
    sys_time<milliseconds> at;
    const char* name;
  } cases[] = {
      {kMarch5, "varnelle_screenshot_3_5_2024_7_8_9_45.png"},
      {sys_days{year{2023} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{999},
       "varnelle_screenshot_12_31_2023_23_59_59_999.png"},
      {sys_days{year{2025} / 1 / 1} + milliseconds{0}, "varnelle_screenshot_1_1_2025_0_0_0_0.png"},
  };
  for (const auto& c : cases) {
    g_now = c.at;
    EXPECT_EQ(store().GenerateScreenshotFileName(), c.name);
    EXPECT_TRUE(ScreenshotManager::kPhotoNames.matches(c.name));
  }
  // Two photos in the same millisecond keep two files.
  g_now = kMarch5;
  ASSERT_TRUE(store().SaveScreenshot(photo(1), "A"));
  ASSERT_TRUE(store().SaveScreenshot(photo(2), "A"));
  ASSERT_NE(store().GetScreenshotPath(0, "A"), store().GetScreenshotPath(1, "A"));
  EXPECT_EQ(store().GetScreenshotTexture(0, "A")->pixels().rgba, photo(1)->texture->pixels().rgba);
  EXPECT_EQ(store().GetScreenshotTexture(1, "A")->pixels().rgba, photo(2)->texture->pixels().rgba);
}

TEST_F(ScreenshotStore, NullSpriteIsAnErrorAndStoresNothing) {
  try {
    store().SaveScreenshot(nullptr, "A");
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Provided a null sprite into screenshot save function.");
  }
  EXPECT_FALSE(eng::KeyValueStore::has(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY));
  for (const auto& name : listing(data)) EXPECT_EQ(name.find("varnelle"), std::string::npos) << name;
}

TEST_F(ScreenshotStore, MissingOrDamagedPhotoGivesNoTextureButKeepsItsRecord) {
  ASSERT_TRUE(save(1, "A"));
  ASSERT_TRUE(save(2, "A"));
  fs::remove(*store().GetScreenshotPath(0, "A"));
  spill(*store().GetScreenshotPath(1, "A"), "not a png");
  EXPECT_EQ(store().GetScreenshotCount("A"), 2);
  EXPECT_FALSE(store().GetScreenshotTexture(0, "A"));
  EXPECT_FALSE(store().GetScreenshotTexture(1, "A"));
  store().DeleteScreenshotFile(0, "A");  // the file is already gone: the record goes all the same
  EXPECT_EQ(store().GetScreenshotCount("A"), 1);
}

// Records are stored data: whatever they say, only photo files in the data directory are read or
// deleted. Such a record still counts, gives no texture, and a delete removes only the record.
TEST_F(ScreenshotStore, HostileRecordsReachNothingButPhotoFiles) {
  ASSERT_TRUE(eng::KeyValueStore::set("Save", "the saved record"));
  const fs::path outdir = root.path / "outdir";
  fs::create_directories(outdir);
  const std::string outside = (outdir / "varnelle_screenshot_1_1_2024_0_0_0_0.png").string();
  const std::string png_bytes(reinterpret_cast<const char*>(photo(1)->texture->encode_png().data()), photo(1)->texture->encode_png().size());
  spill(outside, png_bytes);
  spill(data / "notes.txt", png_bytes);
  fs::create_symlink(outside, data / "varnelle_screenshot_2_2_2024_0_0_0_0.png");
  const std::string d = data.string();
  const std::string hostile[] = {
      outside,                                                 // an absolute path elsewhere
      d + "/../outdir/varnelle_screenshot_1_1_2024_0_0_0_0.png",  // climbs out
      "../outdir/varnelle_screenshot_1_1_2024_0_0_0_0.png",
      d + "/varnelle_screenshot_2_2_2024_0_0_0_0.png",          // a link out of the directory
      d + "/prefs.sqlite3",                                     // the store itself
      d + "/notes.txt",                                         // not a photo
      "",
  };
  for (const std::string& p : hostile) {
    SCOPED_TRACE(p);
    SavedScreenshotsWrapper w;
    w.savedScreenshots = {{p, "A"}};
    ASSERT_TRUE(store().SaveScreenshotsWrapperToStore(w));
    EXPECT_EQ(store().GetScreenshotCount("A"), 1);
    EXPECT_EQ(store().GetScreenshotPath(0, "A"), p);
    EXPECT_FALSE(store().GetScreenshotTexture(0, "A"));
    store().DeleteScreenshotFile(0, "A");
    EXPECT_EQ(store().GetScreenshotCount("A"), p.empty() ? 1 : 0);
  }
  EXPECT_TRUE(slurp(outside) == png_bytes);
  EXPECT_TRUE(slurp(data / "notes.txt") == png_bytes);
  EXPECT_TRUE(fs::is_symlink(data / "varnelle_screenshot_2_2_2024_0_0_0_0.png"));
  EXPECT_EQ(eng::KeyValueStore::get("Save"), "the saved record");
  eng::KeyValueStore::close();
  ASSERT_TRUE(eng::KeyValueStore::open(d));
  EXPECT_EQ(eng::KeyValueStore::get("Save"), "the saved record");
}

TEST_F(ScreenshotStore, UnreadableIndexIsKeptAsideAndTheGameGoesOn) {
  const std::string broken = R"({"savedScreenshots":[{"filePath":"/x)";
  ASSERT_TRUE(eng::KeyValueStore::set(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY, broken));
  EXPECT_EQ(store().GetScreenshotCount("A"), 0);
  EXPECT_TRUE(logged("kept as saved_screenshots.unreadable"));
  EXPECT_EQ(eng::KeyValueStore::get(ScreenshotManager::UNREADABLE_STORE_KEY), broken);
  ASSERT_TRUE(save(1, "A"));
  EXPECT_EQ(store().GetScreenshotCount("A"), 1);
  EXPECT_EQ(eng::KeyValueStore::get(ScreenshotManager::UNREADABLE_STORE_KEY), broken);
}

// Full storage: the photo or its record cannot be written. The save fails without hanging,
// leaves no file and no record behind, and the earlier photos and the index stay as they were.
TEST_F(ScreenshotStore, FullStorageLeavesTheIndexAndEarlierPhotosIntact) {
  const struct {
    const char* what;
    const char* point;  // the photo is written with write(), the store's journal with pwrite()
  } cases[] = {{"the photo cannot be written", "posix/io/rw/write"}, {"its record cannot be stored", "posix/io/rw/pwrite"}};
  ASSERT_TRUE(save(1, "A"));
  const std::string index = index_text();
  const std::string first = slurp(*store().GetScreenshotPath(0, "A"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::log_clear();
    const auto before = listing(data);
    bool saved;
    {
      Fault f(c.point, ENOSPC);
      saved = save(2, "A");
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(logged("ScreenshotManager:"));
    EXPECT_EQ(index_text(), index);
    for (const auto& name : listing(data)) {
      if (name.rfind("varnelle_", 0) == 0) {
        EXPECT_TRUE(std::count(before.begin(), before.end(), name)) << "left behind: " << name;
      }
    }
    EXPECT_TRUE(slurp(*store().GetScreenshotPath(0, "A")) == first);
  }
  EXPECT_TRUE(save(3, "A"));  // space again: saving works
  EXPECT_EQ(store().GetScreenshotCount("A"), 2);
}

TEST_F(ScreenshotStore, KilledDuringSavesNeverLeavesARecordWithoutItsWholePhoto) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  eng::KeyValueStore::close();
  int saves_started = 0, kept = 0;
  for (int round = 0; round < 10; ++round) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(acks[0]);
      if (!eng::KeyValueStore::open(data.string())) ::_exit(2);
      for (int i = 0; i < 10; ++i) {
        if (store().SaveScreenshot(photo(round * 10 + i, 200, 150), "A") && ::write(acks[1], "s", 1) != 1) ::_exit(3);
        g_now += milliseconds(1);
      }
      ::_exit(0);
    }
    ::close(acks[1]);
    saves_started += 10;
    // Odd rounds kill at once or during the first save; even ones after a save has finished, at
    // a random moment among the next ones (however slow the machine is).
    if (round % 2 == 0) {
      pollfd pf{acks[0], POLLIN, 0};
      ASSERT_EQ(::poll(&pf, 1, 10000), 1) << "round " << round << ": no save finished";
    }
    std::this_thread::sleep_for(microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(acks[0]);
    g_now += seconds(1);

    eng::DataDir::set(data.string());  // a start: stale temporaries go
    ASSERT_TRUE(eng::KeyValueStore::open(data.string()));
    const int n = store().GetScreenshotCount("A");
    kept = n;
    for (int i = 0; i < n; ++i) {
      const auto path = store().GetScreenshotPath(i, "A");
      ASSERT_TRUE(store().GetScreenshotTexture(i, "A")) << "round " << round << ": record " << *path << " has no whole photo";
    }
    for (const auto& name : listing(data)) EXPECT_NE(name.rfind(".tmp-", 0), 0u) << name;
    eng::KeyValueStore::close();
  }
  EXPECT_EQ(saves_started, 100);
  EXPECT_GT(kept, 0) << "no save finished before its kill: the check saw nothing";
}

namespace {

// What a killed child had acknowledged through its pipe, one line a call, sent after it returned:
// "S<path>" a photo saved, "d<path>" a delete about to start, "D<path>" that delete done,
// "R<n>" the saved record stored with n. A line cut by the kill is not an acknowledgement.
struct Acks {
  std::map<std::string, char> photos;  // path -> 'S', 'd' or 'D', the last word on it
  int record = -1;                     // the last count acknowledged, -1: none this trial
  int saves = 0, deletes = 0, records = 0;
  void read(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t r; (r = ::read(fd, buf, sizeof buf)) > 0 || (r < 0 && errno == EINTR);)
      if (r > 0) text.append(buf, static_cast<size_t>(r));
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const char kind = text[at];
      const std::string what = text.substr(at + 1, end - at - 1);
      if (kind == 'R') {
        record = std::stoi(what);
        ++records;
      } else {
        photos[what] = kind;
        saves += kind == 'S';
        deletes += kind == 'D';
      }
    }
  }
};

void send(int fd, char kind, const std::string& what) {
  const std::string line = kind + what + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
}

// The child: saves (under two tags), deletes and record writes in a random mix until it is killed.
[[noreturn]] void keep_busy(int acks, const std::string& data, unsigned seed) {
  if (!eng::KeyValueStore::open(data)) ::_exit(2);
  eng::World::current()->create("Save")->add<Save>();
  ScreenshotManager& store = ScreenshotManager::Instance();
  std::mt19937 rng(seed);
  // Until killed; a child left alone (its parent gone) stops by itself.
  const auto deadline = steady_clock::now() + seconds(60);
  for (int i = 0; steady_clock::now() < deadline; ++i) {
    const std::string tag = rng() % 2 ? "A" : "B";
    const int count = store.GetScreenshotCount(tag);
    const unsigned op = rng() % 4;
    if (op == 2 || (op < 2 && count > 12)) {
      if (count == 0) continue;
      const int index = static_cast<int>(rng() % static_cast<unsigned>(count));
      const std::string path = *store.GetScreenshotPath(index, tag);
      send(acks, 'd', path);
      store.DeleteScreenshotFile(index, tag);
      send(acks, 'D', path);
    } else if (op < 2) {
      if (store.SaveScreenshot(photo(static_cast<int>(seed) + i, 48, 32), tag))
        send(acks, 'S', store.GetSavedScreenshotsWrapperFromStore().savedScreenshots.back().filePath);
      g_now += milliseconds(1);
    } else {
      Save::Instance->SelectedContentUnique();
      if (eng::KeyValueStore::last_error().empty()) send(acks, 'R', std::to_string(Save::Instance->SelectContentUniqueCount()));
    }
  }
  ::_exit(0);
}

}  // namespace

// 200 children each doing saves, deletes and record writes, SIGKILLed at a random moment; after
// each, a start of the game in the parent: every acknowledged photo is there whole, no record
// leads to a missing or partial file, the index and the record parse, no temporary is left.
TEST_F(ScreenshotStore, KilledAtRandomMomentsLosesNoAcknowledgedPhotoNorRecord) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  eng::KeyValueStore::close();
  constexpr int kTrials = 200;
  std::map<std::string, char> photos;  // over all trials
  std::set<std::string> recorded;      // by the index after the latest start
  int record = 0, saves = 0, deletes = 0, records = 0, temporaries = 0, orphans = 0;
  double call_us = 4000;  // how long a first call takes to be acknowledged, kept up to date
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    g_now += minutes(1);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      keep_busy(pipe_fds[1], data.string(), seed + static_cast<unsigned>(trial));
    }
    ::close(pipe_fds[1]);
    // Half the trials wait for a first acknowledgement, so kills land among later calls too. The
    // kill comes within a few calls' time, as long as calls take here (a loaded machine, a
    // sanitizer build).
    const auto forked = steady_clock::now();
    if (trial % 2 == 0) {
      pollfd pf{pipe_fds[0], POLLIN, 0};
      ASSERT_EQ(::poll(&pf, 1, 10000), 1) << "the child acknowledged nothing";
      call_us = std::max(200.0, 0.8 * call_us + 0.2 * duration<double, std::micro>(steady_clock::now() - forked).count());
    }
    std::this_thread::sleep_for(microseconds(std::uniform_int_distribution<int>(0, static_cast<int>(3 * call_us))(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before its kill, status " << status;
    Acks acks;
    acks.read(pipe_fds[0]);
    ::close(pipe_fds[0]);
    for (const auto& [path, kind] : acks.photos) photos[path] = kind;
    saves += acks.saves;
    deletes += acks.deletes;
    records += acks.records;

    // The next start.
    eng::log_clear();
    eng::DataDir::set(data.string());
    for (const auto& l : eng::log_lines()) temporaries += l.find("removed the stale temporary") != std::string::npos;
    for (const auto& name : listing(data)) ASSERT_NE(name.rfind(".tmp-", 0), 0u) << "a temporary survived the start: " << name;
    ASSERT_TRUE(eng::KeyValueStore::open(data.string()));
    const std::string text = eng::KeyValueStore::get(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY, R"({"savedScreenshots":[]})");
    const auto index = ScreenshotManager::ParseIndex(text);
    ASSERT_TRUE(index) << "the index does not parse: " << text;
    const auto saved = Save::Parse(eng::KeyValueStore::get(Save::kKey, "{}"));
    ASSERT_TRUE(saved) << "the record does not parse: " << eng::KeyValueStore::get(Save::kKey);
    // Counts only grow by one a call: the stored one is the last acknowledged or one in flight.
    if (acks.record >= 0) record = acks.record;
    ASSERT_GE(saved->selectContentUniqueCount, record);
    ASSERT_LE(saved->selectContentUniqueCount, record + 1);
    record = saved->selectContentUniqueCount;

    recorded.clear();
    for (const SavedScreenshot& r : index->savedScreenshots) {
      ASSERT_TRUE(recorded.insert(r.filePath).second) << "two records of " << r.filePath;
      const auto bytes = eng::files::read_all(r.filePath, ScreenshotManager::kPhotoNames);
      ASSERT_TRUE(bytes) << "a record leads to a missing file: " << r.filePath;
      ASSERT_TRUE(eng::png_decode(*bytes)) << "a record leads to a partial file: " << r.filePath;
      ASSERT_NE(photos[r.filePath], 'D') << "a deleted photo came back: " << r.filePath;
    }
    for (const auto& [path, kind] : photos)
      ASSERT_TRUE(kind != 'S' || recorded.count(path)) << "an acknowledged photo was lost: " << path;
    eng::KeyValueStore::close();
  }
  for (const auto& name : listing(data))
    if (ScreenshotManager::kPhotoNames.matches(name) && !recorded.count((data / name).string())) ++orphans;
  std::printf("kill trials: %d, acknowledged saves %d, deletes %d, record writes %d; temporaries removed at start %d; "
              "photo files without a record %d\n",
              kTrials, saves, deletes, records, temporaries, orphans);
  EXPECT_GT(saves, kTrials / 2) << "too few saves finished before their kills: the trials saw little";
  EXPECT_GT(deletes, kTrials / 8);
  EXPECT_GT(records, kTrials / 8);
}

namespace {

// The photo files the index leads to, each whole; fails the test where one is missing or partial.
std::map<std::string, std::string> recorded_photos(const std::string& index_text) {
  std::map<std::string, std::string> out;
  const auto index = ScreenshotManager::ParseIndex(index_text);
  EXPECT_TRUE(index) << "the index does not parse: " << index_text;
  if (!index) return out;
  for (const SavedScreenshot& r : index->savedScreenshots) {
    const auto bytes = eng::files::read_all(r.filePath, ScreenshotManager::kPhotoNames);
    EXPECT_TRUE(bytes && eng::png_decode(*bytes)) << "a record leads to a missing or partial file: " << r.filePath;
    if (bytes) out[r.filePath] = std::string(bytes->begin(), bytes->end());
  }
  return out;
}

}  // namespace

// Every open, write, sync, rename and unlink that saving a photo, deleting one and writing the
// saved record make, failed in turn with each error (and cut short, for writes): nothing crashes,
// what was kept before stays whole, a failure is logged, and after a restart the index, the record
// and every photo they lead to read.
TEST_F(ScreenshotStore, EveryFailingCallOfSavesDeletesAndRecordWritesKeepsWhatWasKept) {
  world.create("Save")->add<Save>();
  const struct {
    const char* point;
    bool short_write;  // a reduce point: the call writes fewer bytes than asked, without an error
  } points[] = {{"posix/io/oc/open", false},       {"posix/io/rw/write", false},  {"posix/io/rw/pwrite", false},
                {"posix/io/sync/fsync", false},    {"posix/io/sync/fdatasync", false}, {"posix/io/dir/rename", false},
                {"posix/io/dir/unlink", false},    {"posix/io/rw/write/reduce", true}, {"posix/io/rw/pwrite/reduce", true}};
  const int errors[] = {ENOSPC, EIO, EACCES};
  const struct {
    const char* name;
    std::function<void(ScreenshotManager&, int)> run;
  } operations[] = {
      {"save a photo", [](ScreenshotManager& s, int n) { s.SaveScreenshot(photo(100 + n), n % 2 ? "A" : "B"); }},
      {"delete a photo", [](ScreenshotManager& s, int) { s.DeleteScreenshotFile(0, "A"); }},
      {"write the saved record", [](ScreenshotManager&, int) { Save::Instance->SelectedContentUnique(); }},
  };
  int cases = 0, failed = 0;
  for (const auto& op : operations) {
    for (const auto& point : points) {
      int calls;
      {
        ASSERT_TRUE(save(1, "A"));  // something to delete, and an earlier photo to keep
        CallCount count(point.point);
        op.run(store(), cases);
        calls = count.calls();
      }
      for (int err : errors) {
        if (point.short_write && err != errors[0]) continue;  // a short write carries no error
        for (int nth = 1; nth <= calls; ++nth) {
          SCOPED_TRACE(std::string(op.name) + ", " + point.point + " call " + std::to_string(nth) + " of " +
                       std::to_string(calls) + ", " + std::strerror(err));
          ASSERT_TRUE(save(2, "A"));
          const std::string index = index_text(), record = eng::KeyValueStore::get(Save::kKey);
          const auto kept = recorded_photos(index);
          eng::log_clear();
          {
            Fault f(point.point, err, nth);
            op.run(store(), ++cases);
          }
          const auto now_kept = recorded_photos(index_text());
          // Every photo kept before is still kept whole, but the one a delete removed.
          size_t gone = 0;
          for (const auto& [path, bytes] : kept) {
            const auto it = now_kept.find(path);
            if (it == now_kept.end()) ++gone;
            else EXPECT_TRUE(it->second == bytes) << "an earlier photo changed: " << path;
          }
          EXPECT_LE(gone, std::string(op.name) == "delete a photo" ? 1u : 0u);
          const bool done = std::string(op.name) == "save a photo"     ? now_kept.size() == kept.size() + 1
                            : std::string(op.name) == "delete a photo" ? gone == 1
                                                                       : eng::KeyValueStore::get(Save::kKey) != record;
          if (!done) {
            ++failed;
            EXPECT_FALSE(eng::log_lines().empty()) << "a failure that says nothing";
          }
          // A restart reads the index, the record and every photo they lead to.
          eng::KeyValueStore::close();
          eng::DataDir::set(data.string());
          ASSERT_TRUE(eng::KeyValueStore::open(data.string()));
          recorded_photos(index_text());
          EXPECT_TRUE(Save::Parse(eng::KeyValueStore::get(Save::kKey))) << eng::KeyValueStore::get(Save::kKey);
          for (const auto& name : listing(data)) EXPECT_NE(name.rfind(".tmp-", 0), 0u) << name;
        }
      }
    }
  }
  std::printf("fault cases: %d, of which the call failed its operation in %d\n", cases, failed);
  EXPECT_GT(failed, cases / 4);
}
