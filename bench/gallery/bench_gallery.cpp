// A gallery page refresh at the photo's size: six photos taken through the real photo path
// (1080 x 1080 PNG files and their index records) are read back through the screenshot store,
// decoded and uploaded to the renderer, as the page refresh does while its frames are hidden.
// Beside it the same reads and uploads with libpng and with libspng decoding. Medians of the CPU
// time of the one thread that runs the frame (the machine's other load does not count);
// exits non-zero when ours passes 40 ms for the six.
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/thread_time.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/storage/files.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "gallery/ScreenshotManager.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/Character.h"
#include "tools/autoplayer/player.h"

namespace {

constexpr double kTargetMs = 40;
constexpr int kPhotos = 6;
constexpr int kRuns = 11;

double median_ms(const std::function<void()>& frame) { return bench::median_thread_ms(frame, kRuns); }

using Decode = std::function<eng::Image(const std::vector<uint8_t>&)>;

eng::Image libpng_decode(const std::vector<uint8_t>& file) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  eng::Image out;
  if (png_image_begin_read_from_memory(&im, file.data(), file.size())) {
    im.format = PNG_FORMAT_RGBA;
    out = eng::Image::make(static_cast<int>(im.width), static_cast<int>(im.height));
    if (!png_image_finish_read(&im, nullptr, out.rgba.data(), 0, nullptr)) out = {};
  }
  png_image_free(&im);
  return out;
}

eng::Image spng_decode(const std::vector<uint8_t>& file) {
  spng_ctx* c = spng_ctx_new(0);
  spng_set_png_buffer(c, file.data(), file.size());
  spng_ihdr ihdr{};
  eng::Image out;
  size_t n = 0;
  if (spng_get_ihdr(c, &ihdr) == 0 && spng_decoded_image_size(c, SPNG_FMT_RGBA8, &n) == 0) {
    out = eng::Image::make(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
    if (n != out.rgba.size() || spng_decode_image(c, out.rgba.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) out = {};
  }
  spng_ctx_free(c);
  return out;
}

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / "bench_gallery_data").string();
  std::filesystem::remove_all(dir);
  eng::log_set_echo(false);
  auto game = autoplay::start_headless(1080, 1920, dir);
  if (!game || !game->renderer) return 1;
  game->world->load_scene(build_scene);
  for (int i = 0; i < 10; ++i) game->world->run_frame(autoplay::kStep);
  C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  Character* character = game->world->find_component<Character>();
  if (!photo || !gm || !gm->mg_bgGame || !character) {
    std::printf("bench_gallery: the scene has no photo capture\n");
    return 1;
  }
  gm->mg_bgGame->set_active(true);  // the workshop with the hand on its stage
  for (int i = 0; i < kPhotos; ++i) photo->f_Photo();
  const std::string tag = character->GetSelectedCharacterVariantTag();
  ScreenshotManager& store = ScreenshotManager::Instance();
  if (store.GetScreenshotCount(tag) < kPhotos) {
    std::printf("bench_gallery: the photos were not stored\n");
    return 1;
  }
  eng::Renderer& renderer = *game->renderer;
  const std::vector<std::string> paths = store.GetScreenshotPaths(tag);

  // One page: the page holds its textures until the next one replaces them.
  std::vector<eng::TexturePtr> page;
  int width = 0, height = 0;
  const double ours = median_ms([&] {
    page.clear();
    for (int i = 0; i < kPhotos; ++i) {
      eng::TexturePtr t = store.GetScreenshotTexture(i, tag);
      if (!t) continue;
      renderer.upload(*t);
      width = t->width(), height = t->height();
      page.push_back(std::move(t));
    }
  });
  const size_t decoded = page.size();
  auto with = [&](const Decode& decode) {
    return median_ms([&] {
      page.clear();
      for (int i = 0; i < kPhotos; ++i) {
        const auto bytes = eng::files::read_all(paths[static_cast<size_t>(i)], ScreenshotManager::kPhotoNames);
        if (!bytes) continue;
        eng::TexturePtr t = eng::Texture::from_image(decode(*bytes));
        renderer.upload(*t);
        page.push_back(std::move(t));
      }
    });
  };
  const double libpng = with(libpng_decode);
  const double spng = with(spng_decode);
  std::vector<std::vector<uint8_t>> files;
  for (int i = 0; i < kPhotos; ++i)
    if (auto b = eng::files::read_all(paths[static_cast<size_t>(i)], ScreenshotManager::kPhotoNames)) files.push_back(*b);
  // Where our time goes: the reads, the decodes and the uploads alone.
  const double decode_only = median_ms([&] {
    for (const auto& f : files) {
      eng::TexturePtr t = eng::Texture::create(1, 1);
      t->load_png(f);
    }
  });
  const double reads = median_ms([&] {
    for (int i = 0; i < kPhotos; ++i)
      if (auto path = store.GetScreenshotPath(i, tag)) eng::files::read_all(*path, ScreenshotManager::kPhotoNames);
  });
  const double upload_only = median_ms([&] {
    for (const auto& t : page) {
      t->mark_dirty();
      renderer.upload(*t);
    }
  });

  std::printf("gallery page refresh: %zu photos of %dx%d, CPU ms on the frame's thread (median of %d)\n", decoded, width, height, kRuns);
  std::printf("  ours (store read, decode, upload)  %7.2f ms   target %.0f ms: %.2f of it\n", ours, kTargetMs,
              ours / kTargetMs);
  std::printf("    index and file reads %.2f ms, decodes %.2f ms, uploads %.2f ms\n", reads, decode_only, upload_only);
  std::printf("  the same with libpng decoding               %7.2f ms   ours / libpng = %.2f\n", libpng, ours / libpng);
  std::printf("  the same with libspng decoding             %7.2f ms   ours / libspng = %.2f\n", spng, ours / spng);
  const bool met = decoded == kPhotos && ours < kTargetMs;
  // The row quotes the faster of the two peers.
  const bool png_faster = libpng < spng;
  const double peer = png_faster ? libpng : spng;
  std::printf("row: gallery page refresh, %d photos %dx%d decoded and uploaded | %.1f ms (%s %.1f ms, %.2fx) | "
              "< %.0f ms | %s\n",
              kPhotos, width, height, ours, png_faster ? "libpng" : "libspng", peer, ours / peer, kTargetMs,
              met ? "met" : "MISSED");
  page.clear();
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
