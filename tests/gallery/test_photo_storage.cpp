// Whole games on the real scene, through the real input path, with the photo's storage failing:
// faults at the photo (a full disk, an I/O error, no permission, a short write) and a data
// directory that is read-only, full or missing from the start. The game always shows the photo,
// plays its ending and reaches the menu; the failure is in the log; the photo kept before is
// still there whole, the store still reads it and the gallery shows it.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/C_PhotoFrame.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "gallery/ScreenshotManager.h"
#include "services/EventLog.h"
#include "shell/C_Variable.h"
#include "shell/Character.h"
#include "storage_test_util.h"
#include "tests/support/scene_harness.h"
#include "tools/autoplayer/player.h"

using namespace eng;
using namespace storage_test;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kPhotoWidth = 32, kPhotoHeight = 24;

bool menu_open() { return C_Variable::mc_this && game_state().m_activButton; }

// Says where play stopped short: `why` becomes `what`; false.
bool stopped(std::string& why, const char* what) {
  why = what;
  return false;
}

// The photos kept before a game are the first character's, the first the gallery offers.
std::string first_tag() { return World::current()->find_component<Character>()->VariantSortingTag(0); }

// The shortest finished hand by real presses: Play, Next through the set-up, each finger opened
// and taken through its steps by Next, Back; then the photo, with `during_photo` held around its
// press. False (with the reason in `why`) where the game stops short.
bool play_to_photo(autoplay::Player& p, const std::function<std::unique_ptr<void, void (*)(void*)>()>& during_photo,
                   std::string& why) {
  auto stop = [&](const char* what) { return stopped(why, what); };
  if (!p.wait_for(menu_open, 3)) return stop("no menu");
  p.step(120);
  if (!p.press("ButtonPlay")) return stop("no Play button");
  for (int s = 0; s <= 4; ++s) {
    if (!p.at_step(s, 8)) return stop("a set-up step did not show");
    if (!p.press("ButtonNext")) return stop("no Next button");
  }
  if (!p.at_step(5)) return stop("the finger choice did not show");
  for (int finger = 0; finger < 5; ++finger) {
    if (!p.press("FingerButton_" + std::to_string(finger))) return stop("no finger button");
    for (int s = 7; s <= 11; ++s) {
      if (!p.at_step(s)) return stop("a finger step did not show");
      if (s < 11 && !p.press("ButtonNext")) return stop("no Next button");
    }
    if (!p.press("ButtonBack")) return stop("no Back button");
    if (!p.at_step(6)) return stop("the hand did not come back");
  }
  {
    const auto held = during_photo();
    if (!p.press("ButtonPhoto")) return stop("no Photo button");
  }
  const C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
  if (!photo || !photo->mg_ramka || !photo->mg_ramka->active_self()) return stop("the photo was not shown");
  GameObject* frame = photo->mg_ramka.get();
  if (!p.wait_for([&] { return !frame->active_self(); }, 8)) return stop("the ending did not start");
  return true;
}

// A photo kept before the game: its path and bytes.
struct Kept {
  std::string path, bytes;
};

Kept keep_a_photo() {
  Image im = Image::make(kPhotoWidth, kPhotoHeight);
  for (size_t i = 0; i < im.rgba.size(); ++i) im.rgba[i] = static_cast<uint8_t>(i * 13);
  ScreenshotManager& store = ScreenshotManager::Instance();
  const std::string tag = first_tag();
  EXPECT_TRUE(store.SaveScreenshot(Sprite::from_texture(Texture::from_image(std::move(im))), tag));
  Kept k;
  k.path = store.GetScreenshotPath(store.GetScreenshotCount(tag) - 1, tag).value_or("");
  k.bytes = slurp(k.path);
  return k;
}

// The gallery from the menu: the first character's page shows every photo the store can read.
// False (with the reason in `why`) where it does not.
bool gallery_shows(autoplay::Player& p, int photos, std::string& why) {
  auto stop = [&](const char* what) { return stopped(why, what); };
  if (!p.wait_for(menu_open, 3)) return stop("no menu");
  p.step(120);
  if (!p.press("ButtonGallery")) return stop("no Gallery button");
  C_MG_Gallery* g = nullptr;
  auto open = [&] { return (g = C_MG_Gallery::mc_this.get()) && g->mg_bg && g->mg_bg->active_self() && game_state().m_activButton; };
  if (!p.wait_for(open, 6)) return stop("the gallery did not open");
  p.step(frames_in(1.1f));
  if (!p.press("GalleryFrame_0")) return stop("no frame for the first character");
  if (!p.wait_for([&] { return g->galleryState == GalleryState::Screenshots && game_state().m_activButton; }, 6))
    return stop("the character's photos did not show");
  p.step(frames_in(1.1f));
  if (static_cast<int>(g->photosFrames.size()) < photos) return stop("fewer frames than photos");
  for (int i = 0; i < photos; ++i) {
    const SpriteRenderer* r = g->photosFrames[static_cast<size_t>(i)]->Photo();
    const Texture* t = r && r->sprite ? r->sprite->texture.get() : nullptr;
    if (!t || t->width() != kPhotoWidth || t->height() != kPhotoHeight) return stop("a photo the store can read does not show");
  }
  return true;
}

std::unique_ptr<void, void (*)(void*)> nothing() { return {nullptr, [](void*) {}}; }

// The textures alive just before the photo press and just after it.
size_t g_textures_before_press = 0, g_textures_after_press = 0;
std::unique_ptr<void, void (*)(void*)> count_textures_around_press() {
  g_textures_before_press = Texture::live_count();
  return {&g_textures_before_press, [](void*) { g_textures_after_press = Texture::live_count(); }};
}

template <class... F>
std::function<std::unique_ptr<void, void (*)(void*)>()> faults(F... make) {
  return [=] {
    auto* held = new std::vector<std::shared_ptr<Fault>>{make()...};
    return std::unique_ptr<void, void (*)(void*)>(held, [](void* v) { delete static_cast<std::vector<std::shared_ptr<Fault>>*>(v); });
  };
}

auto fault(const char* point, int err, int nth = 0) {
  return [=] { return std::make_shared<Fault>(point, err, nth); };
}

}  // namespace

// A whole game on a healthy store: by the photo press the photo's memory was made ready (while the
// photo button came in), so the press makes no texture, and the photo is kept.
TEST(PhotoMemory, IsReadyByThePhotoPress) {
  test::SceneHarness h(nullptr, {.width = kWidth, .height = kHeight});
  h.load();
  h.step();
  autoplay::Player p(h.world, nullptr, "");
  p.quiet = true;
  std::string why;
  ASSERT_TRUE(play_to_photo(p, count_textures_around_press, why)) << why;
  EXPECT_EQ(g_textures_after_press, g_textures_before_press) << "the photo press made a texture";
  EXPECT_EQ(ScreenshotManager::Instance().GetScreenshotCount(first_tag()), 1);
}

// Faults while the photo is taken and stored: every photo is shown, every game ends at the menu.
struct PhotoFault {
  const char* name;
  std::function<std::unique_ptr<void, void (*)(void*)>()> during_photo;
  const char* logged;
};
const PhotoFault kPhotoFaults[] = {
    {"FullDisk", faults(fault("posix/io/rw/write", ENOSPC)), "files: cannot write"},
    {"IoErrorAtTheSync", faults(fault("posix/io/sync/fsync", EIO)), "files: cannot sync"},
    {"NoPermissionToCreate", faults(fault("posix/io/oc/open", EACCES)), "files: cannot create a temporary file"},
    {"ShortWriteThenFullDisk", faults(fault("posix/io/rw/write/reduce", 0), fault("posix/io/rw/write", ENOSPC, 2)),
     "files: cannot write"},
    {"RecordCannotBeStored", faults(fault("posix/io/rw/pwrite", ENOSPC)), "the photo's record could not be stored"},
    {"RenameFails", faults(fault("posix/io/dir/rename", EIO)), "files: cannot rename"},
};
class PhotoFaults : public ::testing::TestWithParam<PhotoFault> {};

TEST_P(PhotoFaults, NeverStopTheGameNorHurtWhatWasKept) {
  const PhotoFault& c = GetParam();
  TempDir dir("photo_faults");
  test::SceneHarness h(nullptr, {.width = kWidth, .height = kHeight, .data_dir = dir.str()});
  h.load();
  h.step();
  const Kept kept = keep_a_photo();
  ScreenshotManager& before = ScreenshotManager::Instance();
  const int count = before.GetScreenshotCount(first_tag());
  const size_t records = before.GetSavedScreenshotsWrapperFromStore().savedScreenshots.size();
  autoplay::Player p(h.world, nullptr, "");
  p.quiet = true;
  log_clear();
  std::string why;
  const int loads = h.world.scene_loads();
  ASSERT_TRUE(play_to_photo(p, c.during_photo, why)) << why;
  EXPECT_TRUE(logged("ScreenshotManager:")) << "the failed photo was not logged";
  EXPECT_TRUE(logged(c.logged)) << c.logged;
  ASSERT_TRUE(autoplay::back_to_menu(p, loads));
  EXPECT_TRUE(p.wait_for(menu_open, 5)) << "the menu did not open after the ending";
  ScreenshotManager& store = ScreenshotManager::Instance();
  EXPECT_EQ(store.GetSavedScreenshotsWrapperFromStore().savedScreenshots.size(), records) << "a failed photo left a record";
  EXPECT_EQ(store.GetScreenshotCount(first_tag()), count);
  EXPECT_EQ(slurp(kept.path), kept.bytes) << "the photo kept before changed";
  EXPECT_TRUE(store.GetScreenshotTexture(count - 1, first_tag()));
}

INSTANTIATE_TEST_SUITE_P(PhotoStorage, PhotoFaults, ::testing::ValuesIn(kPhotoFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A data directory that cannot be written from the start: the game says photos cannot be kept,
// plays through the photo to the menu, and the photos already there still count and show in the
// gallery.
enum class Start { ReadOnly, Full, Missing };
class DataDirectoryAtStart : public ::testing::TestWithParam<Start> {};

TEST_P(DataDirectoryAtStart, StillPlaysAndShowsWhatItCanRead) {
  const Start start = GetParam();
  TempDir root("photo_start");
  std::optional<TinyTmpfs> fs_;
  std::string data = (root.path / "data").string();
  std::optional<Kept> kept;
  if (start == Start::Missing) {
    spill(root.path / "file", "in the way");
    data = (root.path / "file" / "data").string();  // cannot be made
  } else {
    fs_.emplace(data);
    if (!fs_->mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here (needs CAP_SYS_ADMIN)";
    {
      test::SceneHarness before(nullptr, {.width = kWidth, .height = kHeight, .data_dir = data});
      before.load();
      before.step();
      kept = keep_a_photo();
    }
    EventLog::Shared().Close();  // a file open for writing would keep the file system from turning read-only
    if (start == Start::ReadOnly) {
      ASSERT_TRUE(fs_->set_read_only(true));
    } else {
      std::string block(4096, 'x');
      FILE* f = std::fopen((fs::path(data) / "filler").c_str(), "wb");
      ASSERT_TRUE(f);
      while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
  }
  log_clear();
  test::SceneHarness h(nullptr, {.width = kWidth, .height = kHeight, .data_dir = data});
  h.load();
  h.step();
  EXPECT_TRUE(logged("ScreenshotManager: photos cannot be kept")) << "the start did not say photos cannot be kept";
  autoplay::Player p(h.world, nullptr, "");
  p.quiet = true;
  std::string why;
  const int loads = h.world.scene_loads();
  ASSERT_TRUE(play_to_photo(p, nothing, why)) << why;
  ASSERT_TRUE(autoplay::back_to_menu(p, loads));
  EXPECT_TRUE(p.wait_for(menu_open, 5)) << "the menu did not open after the ending";
  ScreenshotManager& store = ScreenshotManager::Instance();
  EXPECT_EQ(store.GetSavedScreenshotsWrapperFromStore().savedScreenshots.size(), kept ? 1u : 0u);
  EXPECT_EQ(store.GetScreenshotCount(first_tag()), kept ? 1 : 0);
  EXPECT_TRUE(!kept || slurp(kept->path) == kept->bytes) << "the photo kept before changed";
  EXPECT_TRUE(gallery_shows(p, kept ? 1 : 0, why)) << why;
  if (fs_) fs_->set_read_only(false);
}

INSTANTIATE_TEST_SUITE_P(PhotoStorage, DataDirectoryAtStart, ::testing::Values(Start::ReadOnly, Start::Full, Start::Missing),
                         [](const auto& info) {
                           return std::string(info.param == Start::ReadOnly ? "ReadOnly" : info.param == Start::Full ? "Full" : "Missing");
                         });
