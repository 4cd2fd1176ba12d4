// Screenshot store: photo files written durably before their records, an index read tolerantly
// and kept aside when it is not JSON, and file access limited to photo files in the data directory.
#include "gallery/ScreenshotManager.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/storage/kv_store.h"

namespace {

// Keeps photos as PNG files, with one JSON index in the key-value store that pairs each file path
// with a sorting tag. The index is not cached: every lookup, save and delete reads it afresh, and
// changes write it back whole. Callers name a photo by its position among the records of one tag;
// that position is turned into a path, and the path into a file and a texture. Saving writes the
// file before the record and deleting does the reverse, so an interruption can strand a file but
// not a record.
std::string photo_name(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(t);
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss hms{ms - day};
  // Fields are not zero-padded, so the underscores keep them apart: 1_11 and 11_1 would otherwise
  // both read 111. Names therefore do not sort by time; the order of photos comes from the index.
  return std::string(ScreenshotManager::kPhotoNames.prefix) + std::to_string(static_cast<unsigned>(ymd.month())) + "_" +
         std::to_string(static_cast<unsigned>(ymd.day())) + "_" + std::to_string(static_cast<int>(ymd.year())) + "_" +
         std::to_string(hms.hours().count()) + "_" + std::to_string(hms.minutes().count()) + "_" +
         std::to_string(hms.seconds().count()) + "_" + std::to_string(hms.subseconds().count()) +
         std::string(ScreenshotManager::kPhotoNames.suffix);
}

// Compares paths only, so a record whose file is gone still keeps its name taken.
bool recorded(const SavedScreenshotsWrapper& index, const std::string& path) {
  for (const SavedScreenshot& s : index.savedScreenshots)
    if (s.filePath == path) return true;
  return false;
}

}  // namespace

ScreenshotManager& ScreenshotManager::Instance() {
  // The cached reference is tried first, then a store already in the world; one is created only
  // when neither exists.
  if (ScreenshotManager* s = instance.get()) return *s;
  eng::World* world = eng::World::current();
  assert(world && "ScreenshotManager::Instance needs a world: create the World first");
  ScreenshotManager* found = world->find_component<ScreenshotManager>();
  if (!found) found = world->create("ScreenshotManager")->add<ScreenshotManager>();
  instance = found;
  return *found;
}

void ScreenshotManager::awake() {
  if (!instance) instance = this;
  if (std::string why; !CanKeepPhotos(&why))
    eng::log("ScreenshotManager: photos cannot be kept: " + why + "; the game plays on, showing the photos it can read");
}

// nullopt means unreadable text, which the caller must tell apart from a valid index with no
// photos.
std::optional<SavedScreenshotsWrapper> ScreenshotManager::ParseIndex(std::string_view text) {
  SavedScreenshotsWrapper index;
  if (!eng::json::from_text(text, index)) return std::nullopt;
  return index;
}

// Although const, this can change the store: unreadable text is copied to the other key first, and
// the original is removed only if that copy succeeded. The next read then finds no key and returns
// an empty index without logging again.
SavedScreenshotsWrapper ScreenshotManager::GetSavedScreenshotsWrapperFromStore() const {
  if (!eng::KeyValueStore::has(SAVED_SCREENSHOTS_STORE_KEY)) return {};
  const std::string text = eng::KeyValueStore::get(SAVED_SCREENSHOTS_STORE_KEY);
  if (auto index = ParseIndex(text)) return std::move(*index);
  // Not ours to judge or to lose: kept under another key, and the game goes on with no photos.
  if (eng::KeyValueStore::set(UNREADABLE_STORE_KEY, text) && eng::KeyValueStore::remove(SAVED_SCREENSHOTS_STORE_KEY)) {
    eng::log(std::string("ScreenshotManager: the photo index is not readable; kept as ") + UNREADABLE_STORE_KEY +
             ", starting with no photos");
  } else {
    // Here the unreadable text may still be under its key, so every later read can end up here
    // again; log_once keeps that from filling the log.
    eng::log_once("screenshot-index-unreadable", "ScreenshotManager: the photo index is not readable and cannot be kept aside");
  }
  return {};
}

bool ScreenshotManager::SaveScreenshotsWrapperToStore(const SavedScreenshotsWrapper& wrapper) const {
  return eng::KeyValueStore::set(SAVED_SCREENSHOTS_STORE_KEY, eng::json::to_text(wrapper));
}

std::string ScreenshotManager::GenerateScreenshotFileName() const { return photo_name(now()); }

// Returns true only when both the file and its record are stored. A null sprite is a caller's
// error and throws; other failures handled here are logged and return false.
bool ScreenshotManager::SaveScreenshot(const std::shared_ptr<eng::Sprite>& sprite, const std::string& sortingTag,
                                       eng::PngEncoder* encoder) {
  if (!sprite) throw std::invalid_argument("Provided a null sprite into screenshot save function.");
  const eng::Texture* texture = sprite->texture.get();
  // Owns the PNG when the texture encodes itself. It is declared out here because png only views
  // the data, and that data has to last until write_all.
  std::vector<uint8_t> bytes;
  std::span<const uint8_t> png;
  if (texture && encoder && texture->keeps_pixels()) png = encoder->encode(texture->pixels());
  else if (texture) png = bytes = texture->encode_png();
  // Also catches a sprite without a texture, for which png was never set.
  if (png.empty()) {
    eng::log("ScreenshotManager: the photo has no pixels to save");
    return false;
  }
  SavedScreenshotsWrapper index = GetSavedScreenshotsWrapperFromStore();
  // Two photos in one millisecond (or a clock set back) would share a name, and the second would
  // replace the first's file under two records: the next free millisecond is taken instead.
  auto t = now();
  // If the name ending in _12 is taken, the loop tries _13, and so on. Both the index and the disk
  // are checked, since either can hold a name the other lacks. An empty path ends the loop and is
  // reported as a failed save below.
  std::string path = eng::files::path_of(photo_name(t));
  while (!path.empty() && (recorded(index, path) || eng::files::exists(path, kPhotoNames)))
    path = eng::files::path_of(photo_name(t += std::chrono::milliseconds(1)));
  if (path.empty() || !eng::files::write_all(path, png)) {
    eng::log("ScreenshotManager: the photo could not be saved");
    return false;
  }
  index.savedScreenshots.push_back({path, sortingTag});
  if (!SaveScreenshotsWrapperToStore(index)) {
    eng::files::remove(path, kPhotoNames);  // a photo no record leads to would never be seen
    eng::log("ScreenshotManager: the photo's record could not be stored; the photo is not kept");
    return false;
  }
  return true;
}

// Paths come in index order, oldest save first, and the tag must match exactly. Deleting a photo
// moves the later ones of its tag down by one.
std::vector<std::string> ScreenshotManager::GetScreenshotPaths(const std::string& sortingTag) const {
  std::vector<std::string> paths;
  for (const SavedScreenshot& s : GetSavedScreenshotsWrapperFromStore().savedScreenshots)
    if (s.sortingTag == sortingTag) paths.push_back(s.filePath);
  return paths;
}

std::optional<std::string> ScreenshotManager::GetScreenshotPath(int index, const std::string& sortingTag) const {
  const std::vector<std::string> paths = GetScreenshotPaths(sortingTag);
  // The negative test comes first because -1 cast to size_t would be a huge number. With three
  // photos, 0 to 2 are valid and 3 gives nullopt.
  if (index < 0 || static_cast<size_t>(index) >= paths.size()) return std::nullopt;
  return paths[static_cast<size_t>(index)];
}

// Counts records, not files: a photo whose file is missing keeps its position, and loading it
// fails.
int32_t ScreenshotManager::GetScreenshotCount(const std::string& sortingTag) const {
  return static_cast<int32_t>(GetScreenshotPaths(sortingTag).size());
}

eng::TexturePtr ScreenshotManager::GetScreenshotTexture(int index, const std::string& sortingTag) const {
  // The 1 x 1 size is only a start; the decoded photo replaces it, and a failed load returns null
  // instead of this blank.
  eng::TexturePtr texture = eng::Texture::create(1, 1);
  return LoadScreenshotInto(index, sortingTag, *texture) ? texture : nullptr;
}

bool ScreenshotManager::LoadScreenshotInto(int index, const std::string& sortingTag, eng::Texture& texture) const {
  const auto path = GetScreenshotPath(index, sortingTag);
  if (!path || !eng::files::exists(*path, kPhotoNames)) return false;
  const auto bytes = eng::files::read_all(*path, kPhotoNames);
  if (!bytes) return false;
  std::string why;
  if (!texture.load_png_over(*bytes, &why)) {
    // The path is part of the key, so each unreadable photo is logged once rather than only the
    // first one.
    eng::log_once("screenshot-undecodable " + *path, "ScreenshotManager: " + *path + " is not a readable photo: " + why);
    return false;
  }
  return true;
}

// The record goes first and the file after it: a game killed in between leaves a photo file that
// no record leads to, never a record that leads to no photo.
void ScreenshotManager::DeleteScreenshotFile(int index, const std::string& sortingTag) {
  // The position counts within one tag while the stored list mixes all tags, so the record is
  // found by path. With tags a, b, a, position 1 of tag a is the third record.
  const auto path = GetScreenshotPath(index, sortingTag);
  if (!path || path->empty()) return;
  SavedScreenshotsWrapper wrapper = GetSavedScreenshotsWrapperFromStore();
  auto& list = wrapper.savedScreenshots;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->filePath == *path) {
      // Erasing invalidates the iterator, so the loop must stop here.
      list.erase(it);
      break;
    }
  }
  // Only the local copy has lost the record so far; when the write fails, the file must stay for
  // the record still in the store.
  if (!SaveScreenshotsWrapperToStore(wrapper)) {
    eng::log("ScreenshotManager: the photo's record could not be removed; the photo is kept");
    return;
  }
  eng::files::remove(*path, kPhotoNames);  // logs its own failure or refusal; the record is gone anyway
}

// Reports the first obstacle found; when there is none, `why` is set to an empty string.
bool ScreenshotManager::CanKeepPhotos(std::string* why) {
  std::string reason;
  if (eng::DataDir::path().empty()) reason = "there is no data directory";
  else if (!eng::KeyValueStore::is_open()) reason = "the data directory " + eng::DataDir::path() + " cannot be used";
  else if (eng::KeyValueStore::read_only()) reason = "the data directory " + eng::DataDir::path() + " cannot be written";
  // The store's last error only adds detail to a reason already found; on its own it does not make
  // the answer false.
  if (!reason.empty() && !eng::KeyValueStore::last_error().empty()) reason += " (" + eng::KeyValueStore::last_error() + ")";
  if (why) *why = reason;
  return reason.empty();
}
