// A gallery page refresh at the photo's size: twelve photos taken through the real photo path
// (1080 x 1080 PNG files and their index records) make two pages of six, and each run turns the
// page as the gallery does while its frames are hidden: every frame's photo is read back through
// the screenshot store, decoded over the frame's own texture (kept from page to page) and
// uploaded to the renderer. Beside it the same reads and uploads with libpng and with libspng
// decoding into the same kept textures (through the texture's writable pixels, so their uploads
// scan for alpha where ours knows from the file that there is none; the decodes alone are shown
// side by side too). Medians of the CPU time of the one thread that runs the frame (the
// machine's other load does not count); exits non-zero when ours passes 40 ms for the six. The
// first page a level opens makes its textures afresh; its time is shown, not judged.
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

// Decodes a photo file over `out`, whose size the photo has; false when it does not decode.
using Decode = std::function<bool(const std::vector<uint8_t>&, eng::Image& out)>;

bool libpng_decode(const std::vector<uint8_t>& file, eng::Image& out) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  bool ok = false;
  if (png_image_begin_read_from_memory(&im, file.data(), file.size())) {
    im.format = PNG_FORMAT_RGBA;
    ok = static_cast<int>(im.width) == out.width && static_cast<int>(im.height) == out.height &&
         png_image_finish_read(&im, nullptr, out.rgba.data(), 0, nullptr);
  }
  png_image_free(&im);
  return ok;
}

bool spng_decode(const std::vector<uint8_t>& file, eng::Image& out) {
  spng_ctx* c = spng_ctx_new(0);
  spng_set_png_buffer(c, file.data(), file.size());
  spng_ihdr ihdr{};
  size_t n = 0;
  const bool ok = spng_get_ihdr(c, &ihdr) == 0 && spng_decoded_image_size(c, SPNG_FMT_RGBA8, &n) == 0 &&
                  n == out.rgba.size() &&
                  spng_decode_image(c, out.rgba.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
  spng_ctx_free(c);
  return ok;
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
  for (int i = 0; i < 2 * kPhotos; ++i) photo->f_Photo();
  const std::string tag = character->GetSelectedCharacterVariantTag();
  ScreenshotManager& store = ScreenshotManager::Instance();
  if (store.GetScreenshotCount(tag) < 2 * kPhotos) {
    std::printf("bench_gallery: the photos were not stored\n");
    return 1;
  }
  eng::Renderer& renderer = *game->renderer;
  const std::vector<std::string> paths = store.GetScreenshotPaths(tag);

  // The page's six frames and their textures, kept from page to page; each run shows the other
  // page's photos.
  std::vector<eng::TexturePtr> page;
  for (int i = 0; i < kPhotos; ++i) page.push_back(eng::Texture::create(1, 1));
  int shown = 0;
  int turn = 0;
  const double ours = median_ms([&] {
    const int first = kPhotos * (turn++ % 2);
    shown = 0;
    for (int i = 0; i < kPhotos; ++i) {
      eng::Texture& t = *page[static_cast<size_t>(i)];
      if (!store.LoadScreenshotInto(first + i, tag, t)) continue;
      renderer.upload(t);
      ++shown;
    }
  });
  const int width = page[0]->width(), height = page[0]->height();
  bool peers_decoded = true;
  auto with = [&](const Decode& decode) {
    return median_ms([&] {
      const int first = kPhotos * (turn++ % 2);
      for (int i = 0; i < kPhotos; ++i) {
        const auto bytes =
            eng::files::read_all(paths[static_cast<size_t>(first + i)], ScreenshotManager::kPhotoNames);
        eng::Texture& t = *page[static_cast<size_t>(i)];
        if (!bytes || !decode(*bytes, t.pixels())) {
          peers_decoded = false;
          continue;
        }
        t.mark_dirty();
        renderer.upload(t);
      }
    });
  };
  const double libpng = with(libpng_decode);
  const double spng = with(spng_decode);

  // Where our time goes: the reads, the decodes and the uploads alone, and the first page of a
  // level, whose frames have no texture yet.
  std::vector<std::vector<uint8_t>> files;
  for (int i = 0; i < kPhotos; ++i)
    if (auto b = eng::files::read_all(paths[static_cast<size_t>(i)], ScreenshotManager::kPhotoNames)) files.push_back(*b);
  const double reads = median_ms([&] {
    for (int i = 0; i < kPhotos; ++i)
      if (auto path = store.GetScreenshotPath(i, tag)) eng::files::read_all(*path, ScreenshotManager::kPhotoNames);
  });
  auto decodes = [&](const std::function<void(const std::vector<uint8_t>&, eng::Texture&)>& decode) {
    return median_ms([&] {
      for (size_t i = 0; i < files.size(); ++i) decode(files[i], *page[i]);
    });
  };
  const double decode_ours = decodes([](const auto& f, eng::Texture& t) { t.load_png_over(f); });
  const double decode_spng = decodes([](const auto& f, eng::Texture& t) { spng_decode(f, t.pixels()); });
  const double decode_libpng = decodes([](const auto& f, eng::Texture& t) { libpng_decode(f, t.pixels()); });
  for (size_t i = 0; i < files.size(); ++i) page[i]->load_png_over(files[i]);  // known opaque again
  const double upload_only = median_ms([&] {
    for (const auto& t : page) {
      t->mark_dirty();
      renderer.upload(*t);
    }
  });
  std::vector<eng::TexturePtr> fresh;
  const double first_page = median_ms([&] {
    fresh.clear();
    for (int i = 0; i < kPhotos; ++i) {
      eng::TexturePtr t = store.GetScreenshotTexture(i, tag);
      if (!t) continue;
      renderer.upload(*t);
      fresh.push_back(std::move(t));
    }
  });
  fresh.clear();

  std::printf("gallery page refresh: %d photos of %dx%d over the frames' kept textures, CPU ms on the frame's thread "
              "(median of %d)\n",
              shown, width, height, kRuns);
  std::printf("  ours (store read, decode, upload)  %7.2f ms   target %.0f ms: %.2f of it\n", ours, kTargetMs,
              ours / kTargetMs);
  std::printf("    index and file reads %.2f ms, decodes %.2f ms (libspng %.2f, libpng %.2f), uploads %.2f ms\n", reads,
              decode_ours, decode_spng, decode_libpng, upload_only);
  std::printf("  the same with libpng decoding               %7.2f ms   ours / libpng = %.2f\n", libpng, ours / libpng);
  std::printf("  the same with libspng decoding             %7.2f ms   ours / libspng = %.2f\n", spng, ours / spng);
  std::printf("  a level's first page, textures made afresh %7.2f ms (not judged)\n", first_page);
  const bool met = shown == kPhotos && peers_decoded && ours < kTargetMs;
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
