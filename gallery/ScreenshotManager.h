// The screenshot store: photos of finished hands as PNG files in the persistent data directory,
// and their index, one JSON text under "saved_screenshots" in the key-value store. Every call
// reads the index anew; every change writes it back whole. Leans on engine/storage (store, files).
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/png.h"
#include "engine/render/sprite.h"
#include "engine/storage/files.h"
#include "engine/storage/json.h"

// One index record: where a photo was written and the sorting tag it was saved under.
struct SavedScreenshot {
  std::string filePath;    // full path of the PNG file as written
  std::string sortingTag;  // compared by exact, case-sensitive equality
  const std::string& FilePath() const { return filePath; }
  const std::string& SortingTag() const { return sortingTag; }
};
NAIL_JSON_FIELDS(SavedScreenshot, filePath, sortingTag);

// The whole index as stored: {"savedScreenshots":[{"filePath":...,"sortingTag":...},...]}, oldest
// first.
struct SavedScreenshotsWrapper {
  std::vector<SavedScreenshot> savedScreenshots;
  const std::vector<SavedScreenshot>& SavedScreenshots() const { return savedScreenshots; }
};
NAIL_JSON_FIELDS(SavedScreenshotsWrapper, savedScreenshots);

class ScreenshotManager : public eng::Component {
 public:
  static constexpr const char* SAVED_SCREENSHOTS_STORE_KEY = "saved_screenshots";
  // Where an index that is not valid JSON is kept when it is found, so it is never lost.
  static constexpr const char* UNREADABLE_STORE_KEY = "saved_screenshots.unreadable";
  // The names photo files have: "varnelle_screenshot_" + digits and '_' + ".png". Only files of
  // this family in the data directory are ever read or deleted, whatever a record says.
  static constexpr eng::files::NamePattern kPhotoNames{"varnelle_screenshot_", "0123456789_", ".png"};

  static inline eng::Ref<ScreenshotManager> instance;
  // The one store: the registered one, else one found in the scene, else a new object named
  // "ScreenshotManager" with a new store. Needs a current world.
  static ScreenshotManager& Instance();

  // The clock photo names are taken from (UTC); tests set their own.
  std::chrono::system_clock::time_point (*now)() = &std::chrono::system_clock::now;

  // Encodes the whole texture the sprite is cut from as PNG, writes it durably to a new photo file
  // and only then appends its record. A null sprite throws std::invalid_argument("Provided a null
  // sprite into screenshot save function."). False, logged, when the photo could not be written
  // or its record not stored: then neither the file nor the record is left behind. `encoder`, when
  // given, encodes in its own memory (the photo capture keeps one ready); none: a one-off encode.
  bool SaveScreenshot(const std::shared_ptr<eng::Sprite>& sprite, const std::string& sortingTag,
                      eng::PngEncoder* encoder = nullptr);
  int32_t GetScreenshotCount(const std::string& sortingTag) const;
  // The path of the tag's photo number `index` (0 the oldest), or none past the end.
  std::optional<std::string> GetScreenshotPath(int index, const std::string& sortingTag) const;
  // A new texture with that photo, or none when there is no such record, its file is missing, is
  // not a photo file in the data directory, or does not decode. The caller owns the texture.
  eng::TexturePtr GetScreenshotTexture(int index, const std::string& sortingTag) const;
  // That photo loaded over `texture` (Texture::load_png_over), whose memory is reused when the
  // photo has its size: the gallery's frames keep one texture each from page to page. False in
  // the same cases as GetScreenshotTexture; the texture is then not to be shown (a photo that did
  // not decode leaves it transparent, a missing one leaves it as it was).
  bool LoadScreenshotInto(int index, const std::string& sortingTag, eng::Texture& texture) const;
  // Removes that photo's record, then deletes its file (a file already gone is fine; a failure is
  // logged, the record stays removed). A record that names anything but a photo file in the data
  // directory loses its record only. While the record cannot be removed the file stays too.
  void DeleteScreenshotFile(int index, const std::string& sortingTag);
  // Whether new photos and their records can be written now: there is a data directory and the
  // key-value store in it is open for writing. When not, `why` says what is wrong. The store says
  // so in the log when it starts.
  static bool CanKeepPhotos(std::string* why = nullptr);

  // The index stored as `text`, or none when it is not a JSON object. Records of the wrong kind
  // are skipped; members of the wrong kind read as empty.
  static std::optional<SavedScreenshotsWrapper> ParseIndex(std::string_view text);
  SavedScreenshotsWrapper GetSavedScreenshotsWrapperFromStore() const;
  bool SaveScreenshotsWrapperToStore(const SavedScreenshotsWrapper& wrapper) const;
  // "varnelle_screenshot_" + month_day_year_hour_minute_second_millisecond (UTC, no leading
  // zeros) + ".png", e.g. varnelle_screenshot_3_5_2024_7_8_9_45.png.
  std::string GenerateScreenshotFileName() const;
  std::vector<std::string> GetScreenshotPaths(const std::string& sortingTag) const;

  void awake() override;
};
