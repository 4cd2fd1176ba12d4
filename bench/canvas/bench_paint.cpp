// One frame of a fast stroke through the game's painting controller at 1080x1920: the touch comes
// in through the input path, C_Draw forwards it to the nail's canvas (which paints the dabs along
// the way and marks the texture), and the texture's dirty rectangle is uploaded through the
// headless renderer. Beside it, the same swipe fed straight to a bare bridge over the same texture
// with the same upload: the controller's own cost is the difference. Target: the whole frame under
// 0.5 ms at the 99th percentile; the program exits 1 when it misses.
//
//   build/bench/bench_paint [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "hand/C_Finger.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Draw.h"
#include "nailart/C_SpriteNail.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {

double now_us() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// The swipe: back and forth across the nail, a third of its width each frame and down a little,
// wrapping to the top: the fastest a child's finger goes.
Vec2 swipe(Vec2 centre, float half_w, float half_h, int frame) {
  const float x = (frame % 2) ? centre.x + half_w : centre.x - half_w;
  const float y = centre.y + half_h - static_cast<float>((frame * 7) % static_cast<int>(2 * half_h));
  return {x, y};
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
  const std::string data = (std::filesystem::temp_directory_path() / "bench_paint").string();
  std::filesystem::create_directories(data);
  BootDef def;
  def.display = BootDef::Display::Headless;
  def.width = 1080;
  def.height = 1920;
  def.data_dir = data;
  def.sound = BootDef::Sound::Test;
  auto engine = boot(def);
  if (!engine->ok() || !engine->renderer) {
    std::printf("bench_paint: no headless renderer (%s)\n", engine->error.c_str());
    return 1;
  }
  World& w = *engine->world;
  Renderer& gpu = *engine->renderer;
  gpu.set_frame_hook_enabled(false);
  w.load_scene(build_scene);
  w.run_frame(kFixedStep);

  // Finger 2 in close-up with its canvas, as at the end of the zoom.
  C_GameMananger::mc_this->mg_bgGame->set_active(true);
  C_MG_FingerController& fc = *C_MG_FingerController::mc_this;
  C_Finger& finger = *fc.c_finger[2];
  finger.game_object().set_active(true);
  finger.transform().local_position = {0, -1, -5};
  finger.mg_nail->set_active(true);
  C_Draw& draw = *C_Draw::mc_this;
  draw.f_ActivDraw(2, finger.mt_nailTransform->transform);
  Texture& texture = *C_SpriteNail::mc_this->f_NailDraw(2);
  gpu.upload(texture);
  const Vec3 c3 = Camera::main()->world_to_screen(finger.mg_nail->transform.position());
  const Vec2 centre{c3.x, c3.y};
  const float half_w = 0.16f * static_cast<float>(texture.width()), half_h = 0.3f * static_cast<float>(texture.height());

  // Through the controller: input, C_Draw's frame, upload.
  std::vector<double> through;
  Input::inject_press(centre);
  Input::process_frame();
  draw.update();
  for (int f = 1; f <= frames; ++f) {
    Input::inject_move(swipe(centre, half_w, half_h, f));
    const double t0 = now_us();
    Input::process_frame();
    draw.update();
    gpu.upload(texture);
    through.push_back(now_us() - t0);
  }
  Input::inject_release(centre);
  Input::process_frame();
  draw.update();

  // The same swipe on a bare bridge over the same texture.
  std::vector<double> bare;
  DrawPlagin bridge([] { return game_state()._usedColor; });
  bridge.f_Start(game_state()._color.at(0), 60, 5);
  const std::vector<uint8_t> png = texture.encode_png();
  // Placed where the controller placed its canvas, so the same touches land on the nail.
  const Vec3 nail = finger.mt_nailTransform->transform.position();
  const Camera& cam = *Camera::main();
  const float sw = 1080, sh = 1920;
  const Vec2 at = C_Draw::canvas_position(nail.x, nail.y,
                                          static_cast<float>(C_SpriteNail::mc_this->f_SpriteColor(2)[0]->width_px()),
                                          cam.screen_to_world({sw, 0, 0}).x, cam.screen_to_world({0, sh, 0}).y, sw, sh);
  bridge.f_AddBitmap(static_cast<int>(at.x), static_cast<int>(at.y), png, static_cast<int>(texture.handle()));
  bridge.f_SetStrokeWidth(60);
  bridge.f_SetColor(game_state()._color.at(0), false);
  bridge.f_TouchDown(centre.x, centre.y);
  for (int f = 1; f <= frames; ++f) {
    const Vec2 p = swipe(centre, half_w, half_h, f);
    const double t0 = now_us();
    bridge.f_TouchDragg(p.x, p.y);
    gpu.upload(texture);
    bare.push_back(now_us() - t0);
  }

  const double p50 = percentile(through, 0.5), p99 = percentile(through, 0.99);
  const double b50 = percentile(bare, 0.5), b99 = percentile(bare, 0.99);
  std::printf("Stroke frame at 1080x1920, %d frames of a fast swipe (one core):\n", frames);
  std::printf("  %-34s %9s %9s\n", "", "median", "p99");
  std::printf("  %-34s %7.1f us %7.1f us\n", "through C_Draw (input, call, upload)", p50, p99);
  std::printf("  %-34s %7.1f us %7.1f us\n", "bare bridge (call, upload)", b50, b99);
  std::printf("  controller over bare bridge: %.2fx at the median\n", b50 > 0 ? p50 / b50 : 0);
  const bool ok = p99 < 500;
  std::printf("  target: p99 under 500 us -> %s (%.2f of the target)\n", ok ? "PASS" : "FAIL", p99 / 500);
  std::printf("row: stroke frame through C_Draw at 1080x1920, p99 | %.3f ms | < 0.5 ms | %s\n", p99 / 1000,
              ok ? "met" : "MISSED");
  return ok ? 0 : 1;
}
