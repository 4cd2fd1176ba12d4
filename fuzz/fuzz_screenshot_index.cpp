// libFuzzer target for the photo index as the game reads it from the key-value store: any text
// must be read as an index or refused, never crash, leak or touch memory out of bounds. Whatever
// reads must write back to text that reads as the same records (a tampered index may be saved
// again after a delete); no record may lead the file calls to anything but a plain photo name in
// the data directory; and the gallery's page arithmetic must cover every tag's photos exactly.
// How to build and run: the top of fuzz_png_decode.cpp (target fuzz_screenshot_index, corpus
// fuzz/corpus/screenshot_index).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/storage/files.h"
#include "gallery/GalleryPages.h"
#include "gallery/ScreenshotManager.h"

namespace {

// The gallery's frames per page: the two layouts the scene builds and an odd one.
constexpr int32_t kFramesPerPage[] = {1, 6, 7};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log_set_echo(false);
  std::string dir = (std::filesystem::temp_directory_path() / "fuzz-index-XXXXXX").string();
  if (!::mkdtemp(dir.data())) std::abort();
  eng::DataDir::set(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::log_clear();
  const auto index = ScreenshotManager::ParseIndex(text);
  if (!index) return 0;
  const auto& records = index->savedScreenshots;

  std::map<std::string, int32_t> per_tag;
  for (const SavedScreenshot& r : records) {
    ++per_tag[r.sortingTag];
    if (const auto name = eng::files::resolve(r.filePath, ScreenshotManager::kPhotoNames)) {
      check(ScreenshotManager::kPhotoNames.matches(*name));
      check(name->find('/') == std::string::npos && name->front() != '.');
    }
  }
  for (const auto& [tag, count] : per_tag) {
    for (int32_t frames : kFramesPerPage) {
      const int32_t pages = gallery::total_pages(count, frames);
      check(pages >= 1 && (pages - 1) * frames < count && pages * frames >= count);
      check(gallery::item_index(frames - 1, frames, pages) >= count - 1);
    }
  }

  const std::string again = eng::json::to_text(*index);
  const auto back = ScreenshotManager::ParseIndex(again);
  check(back && back->savedScreenshots.size() == records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    check(back->savedScreenshots[i].filePath == records[i].filePath);
    check(back->savedScreenshots[i].sortingTag == records[i].sortingTag);
  }
  check(eng::json::to_text(*back) == again);
  return 0;
}
