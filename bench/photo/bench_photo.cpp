// The photo frame at the photo's size (1080 x 1080) through the real scene at 1080x1920: the hand's
// photo pose, the screenshot camera's render and read-back, the PNG encoding, the durable write of
// the file and of its index record. Beside it the same frame with libpng at its default settings
// in place of our encoder. Prints the medians and their ratio, then the verdict as a row; exits
// non-zero when our frame's median passes 50 ms. The parts are measured with the hand in its
// photo pose, as the frame draws it. Beside the times, the pages the frame touches for the first
// time (minor page faults of the thread): fresh memory is zero-filled by the system on first
// touch and unmapped after, which costs little on a quiet machine and much on a loaded one.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/png/libpng_encode.h"
#include "bench/thread_time.h"
#include "engine/core/engine.h"
#include "engine/render/png.h"
#include "engine/storage/files.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "gallery/ScreenshotManager.h"
#include "hand/C_HandConstructor.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "tools/autoplayer/player.h"

namespace {

constexpr double kTargetMs = 50;
constexpr int kRuns = 21;

double median_ms(const std::function<void()>& frame) { return bench::median_thread_ms(frame, kRuns); }

long thread_faults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// The median of the minor page faults one call of `frame` takes, after one call to warm up.
long median_faults(const std::function<void()>& frame) { return bench::median_rise(frame, kRuns, thread_faults); }

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / "bench_photo_data").string();
  std::filesystem::remove_all(dir);
  eng::log_set_echo(false);
  auto game = autoplay::start_headless(1080, 1920, dir);
  if (!game) return 1;
  game->world->load_scene(build_scene);
  for (int i = 0; i < 10; ++i) game->world->run_frame(autoplay::kStep);
  C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  if (!photo || !gm || !gm->mg_bgGame) {
    std::printf("bench_photo: the scene has no photo capture\n");
    return 1;
  }
  gm->mg_bgGame->set_active(true);  // the workshop with the hand on its stage
  // As in the game, where the capture makes its memory ready while the photo button slides in.
  while (!photo->PreparePhoto(C_ScreenchotPhoto::kPrepareBytesPerFrame)) {
  }

  const double ours = median_ms([&] { photo->f_Photo(); });
  const long ours_faults = median_faults([&] { photo->f_Photo(); });
  ScreenshotManager& store = ScreenshotManager::Instance();
  const double peer = median_ms([&] {
    if (C_HandConstructor* h = photo->hand.get()) h->f_PhotoOn();
    photo->f_Screen();
    const std::vector<uint8_t> png = bench::libpng_encode(photo->ms_sprite->texture->pixels());
    const std::string path = eng::files::path_of(store.GenerateScreenshotFileName());
    eng::files::write_all(path, png);
    SavedScreenshotsWrapper index = store.GetSavedScreenshotsWrapperFromStore();
    index.savedScreenshots.push_back({path, "bench"});
    store.SaveScreenshotsWrapperToStore(index);
    if (C_HandConstructor* h = photo->hand.get()) h->f_PhotoOff();
  });
  // Where the time goes, part by part.
  C_HandConstructor* hand = photo->hand.get();
  if (hand) hand->f_PhotoOn();
  const double screen = median_ms([&] { photo->f_Screen(); });
  if (hand) hand->f_PhotoOff();
  // The encoding as the store does it: in an encoder's memory kept from one photo to the next.
  eng::PngEncoder encoder;
  std::vector<uint8_t> bytes;
  const double encode = median_ms([&] { encoder.encode(photo->ms_sprite->texture->pixels()); });
  const long encode_faults = median_faults([&] { encoder.encode(photo->ms_sprite->texture->pixels()); });
  {
    const std::span<const uint8_t> png = encoder.encode(photo->ms_sprite->texture->pixels());
    bytes.assign(png.begin(), png.end());
  }
  const double write = median_ms([&] { eng::files::write_all("varnelle_screenshot_1.png", bytes); });
  if (hand) hand->f_PhotoOn();
  const long screen_faults = median_faults([&] { photo->f_Screen(); });
  if (hand) hand->f_PhotoOff();
  const int w = photo->ms_sprite->texture->width(), h = photo->ms_sprite->texture->height();
  std::printf("photo frame %dx%d, CPU ms on one thread (median of %d)\n", w, h, kRuns);
  std::printf("  ours (our encoder)        %7.2f ms   target %.0f ms: %.2f of it\n", ours, kTargetMs, ours / kTargetMs);
  std::printf("    render and read-back %.2f ms, encode %.2f ms, durable write %.2f ms\n", screen, encode, write);
  std::printf("    fresh pages touched (minor faults, median): %ld a photo; render and read-back %ld, encode %ld\n",
              ours_faults, screen_faults, encode_faults);
  std::printf("  with libpng's defaults    %7.2f ms   ours / libpng = %.2f\n", peer, ours / peer);
  const bool met = ours < kTargetMs;
  std::printf("row: photo frame %dx%d (render, read-back, encode, durable write), one core | %.2f ms (%.2fx libpng "
              "defaults' %.2f ms) | < %.0f ms | %s\n",
              w, h, ours, ours / peer, peer, kTargetMs, met ? "met" : "MISSED");
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
