// Hostile data on the device, made by hand: an index of 100,000 records, records with strings of
// megabytes, a 2 GB photo file (sparse, starting as a PNG whose chunk claims 2 GB), a PNG whose
// chunk claims 2 GB and one whose header claims 60,000 x 60,000 pixels. The store counts, pages
// and deletes right, gives no texture for what it cannot show, logs why, and never takes the
// memory such a file claims (this program's operator new watches every allocation).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <string>
#include <zlib.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "gallery/GalleryPages.h"
#include "gallery/ScreenshotManager.h"
#include "storage_test_util.h"
#include "tests/png/alloc_watch.h"

using namespace storage_test;

namespace {

constexpr size_t kMB = size_t{1} << 20;
// The sizes the cases are made at. An unoptimised sanitizer build reads JSON some fifty times
// slower, so there the same cases are made a tenth as large.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HOSTILE_SANITIZED)
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif
constexpr int kRecords = 100000 / kScale;
constexpr size_t kHugeBytes = 8 * kMB / kScale;

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk with its real CRC (the length field may lie about the data that follows).
std::string chunk(const char* type, const std::string& data, uint32_t claimed_length) {
  std::string body = std::string(type, 4) + data;
  const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(claimed_length) + body + be32(static_cast<uint32_t>(crc));
}

std::string png_head(uint32_t width, uint32_t height) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5), 13);
}

std::string photo_name(int n) { return "varnelle_screenshot_1_1_2025_0_0_" + std::to_string(n / 1000) + "_" + std::to_string(n % 1000) + ".png"; }

std::string record(const std::string& path, const std::string& tag) {
  return R"({"filePath":")" + path + R"(","sortingTag":")" + tag + R"("})";
}

struct HostileCase;
class HostilePhotos : public ::testing::TestWithParam<HostileCase> {
 public:
  void SetUp() override {
    eng::log_set_echo(false);
    fs::create_directories(data);
    eng::DataDir::set(data.string());
    ASSERT_TRUE(eng::KeyValueStore::open(data.string()));
  }
  void TearDown() override { eng::KeyValueStore::close(); }
  std::string path(int n) const { return (data / photo_name(n)).string(); }
  void store_index(const std::string& records) {
    ASSERT_TRUE(eng::KeyValueStore::set(ScreenshotManager::SAVED_SCREENSHOTS_STORE_KEY, R"({"savedScreenshots":[)" + records + "]}"));
  }

  eng::World world;
  TempDir root{"hostile_photos"};
  fs::path data = root.path / "data";
};

// A case: what it plants (the index and the files), the tag it asks for, the count it must give,
// a part of the line that says why there is no texture (empty: the photo shows), and the most the
// store may hold at once for a count and a texture.
struct HostileCase {
  const char* name;
  std::function<void(HostilePhotos&)> plant;
  std::string tag;
  int32_t count;
  const char* logged;
  size_t most_held;
};

const std::string& huge() {
  static const std::string h(kHugeBytes, 'x');
  return h;
}

const HostileCase kCases[] = {
    {"IndexOf100000Records",
     [](HostilePhotos& t) {
       std::string records;
       for (int n = 0; n < kRecords; ++n) records += (n ? "," : "") + record(t.path(n), n % 2 ? "B" : "A");
       t.store_index(records);
     },
     "A", kRecords / 2, "", 192 * kMB / kScale},
    {"TagOf8MB", [](HostilePhotos& t) { t.store_index(record(t.path(1), huge()) + "," + record(t.path(2), "A")); }, huge(), 1, "",
     64 * kMB / kScale},
    {"PathOf8MB", [](HostilePhotos& t) { t.store_index(record(t.data.string() + "/" + huge() + ".png", "A")); }, "A", 1,
     "name too long", 64 * kMB / kScale},
    {"SparsePhotoFileOf2GBWhoseChunkClaims2GB",
     [](HostilePhotos& t) {
       spill(t.path(1), png_head(4, 4) + chunk("IDAT", "", 0x7ffffff0u));
       fs::resize_file(t.path(1), uintmax_t{2} << 30);
       t.store_index(record(t.path(1), "A"));
     },
     "A", 1, "file too large", 1 * kMB},
    {"PngWhoseChunkClaims2GB",
     [](HostilePhotos& t) {
       spill(t.path(1), png_head(4, 4) + chunk("IDAT", std::string(64, '\0'), 0x7ffffff0u) + chunk("IEND", "", 0));
       t.store_index(record(t.path(1), "A"));
     },
     "A", 1, "is not a readable photo: png:", 1 * kMB},
    {"PngWhoseHeaderClaims60000By60000",
     [](HostilePhotos& t) {
       spill(t.path(1), png_head(60000, 60000) + chunk("IDAT", std::string(64, '\0'), 64) + chunk("IEND", "", 0));
       t.store_index(record(t.path(1), "A"));
     },
     "A", 1, "is not a readable photo: png:", 1 * kMB},
};

}  // namespace

// The store counts, pages and deletes right, shows what it can and never takes the memory a
// file claims.
TEST_P(HostilePhotos, CountsRightAndShowsOnlyWhatItCanAfford) {
  const HostileCase& c = GetParam();
  ScreenshotManager& store = ScreenshotManager::Instance();
  c.plant(*this);
  if (!*c.logged) {  // a whole photo for the cases that should show one
    const auto png = eng::Texture::create(3, 2)->encode_png();
    spill(*store.GetScreenshotPath(0, c.tag), std::string(png.begin(), png.end()));
  }
  eng::log_clear();
  const auto t0 = std::chrono::steady_clock::now();
  alloc_watch::reset();
  EXPECT_EQ(store.GetScreenshotCount(c.tag), c.count);
  const eng::TexturePtr texture = store.GetScreenshotTexture(0, c.tag);
  const size_t held = alloc_watch::peak_held();
  EXPECT_LE(held, c.most_held) << "held " << held / kMB << " MB at once";
  EXPECT_EQ(texture != nullptr, !*c.logged);
  EXPECT_TRUE(!*c.logged || logged(c.logged)) << "no line says: " << c.logged;
  // The gallery's arithmetic over the count: every photo on a page, no page empty.
  for (int32_t frames : {1, 6}) {
    const int32_t pages = gallery::total_pages(c.count, frames);
    EXPECT_EQ(pages, (c.count + frames - 1) / frames) << frames << " frames a page";
    EXPECT_EQ(gallery::item_index(0, frames, pages), (pages - 1) * frames);
  }
  // The newest photo of the tag goes, and only it.
  const auto last = store.GetScreenshotPath(c.count - 1, c.tag);
  ASSERT_TRUE(last);
  store.DeleteScreenshotFile(c.count - 1, c.tag);
  const auto paths = store.GetScreenshotPaths(c.tag);
  EXPECT_EQ(static_cast<int32_t>(paths.size()), c.count - 1);
  EXPECT_TRUE(std::find(paths.begin(), paths.end(), *last) == paths.end());
  std::printf("%s: count %d, held at most %.1f MB, %.0f ms\n", c.name, c.count, static_cast<double>(held) / kMB,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

INSTANTIATE_TEST_SUITE_P(HostileData, HostilePhotos, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
