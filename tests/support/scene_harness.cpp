// Scene harness: a headless world on a fixed step, with the real input path and optional rendering.
#include "tests/support/scene_harness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "scene/scene.h"

namespace test {

namespace {
// The game's boot with what tests choose: a temporary data directory, the test audio backend, a
// headless window only where pictures are wanted, and long frames counted as they are stepped.
eng::BootDef test_boot(const SceneHarness::Def& def) {
  eng::log_set_echo(std::getenv("NAIL_TEST_LOG") != nullptr);
  eng::BootDef b;
  // mkdtemp overwrites the six X's in place, so the path needs a mutable buffer; on failure it
  // returns null and b.data_dir keeps its default.
  std::string tmpl = (std::filesystem::temp_directory_path() / "nail-scene-XXXXXX").string();
  if (!def.data_dir.empty()) b.data_dir = def.data_dir;
  else if (char* d = mkdtemp(tmpl.data())) b.data_dir = d;
  b.display = def.render ? eng::BootDef::Display::Headless : eng::BootDef::Display::None;
  b.width = def.width;
  b.height = def.height;
  b.resource_dir = NAIL_TEST_RESOURCE_DIR;
  b.sound = eng::BootDef::Sound::Test;
  b.maximum_delta = 10;
  return b;
}
}  // namespace

SceneHarness::SceneHarness(Builder builder) : SceneHarness(std::move(builder), Def{}) {}

// Initialisation follows declaration order: boot_ must be filled before eng::boot takes it, and
// engine_ must exist before world can refer into it. An empty builder falls back to build_scene,
// which runs only on load().
SceneHarness::SceneHarness(Builder builder, Def def)
    : builder_(builder ? std::move(builder) : Builder(build_scene)),
      def_(def),
      boot_(test_boot(def)),
      engine_(eng::boot(boot_)),
      world(*engine_->world) {}

SceneHarness::~SceneHarness() {
  // Members outlive the destructor body, so the engine is destroyed explicitly here, before its
  // data directory goes.
  engine_.reset();
  std::error_code ec;
  // Only a directory made by test_boot is removed, never one the caller named. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  if (def_.data_dir.empty() && !boot_.data_dir.empty()) std::filesystem::remove_all(boot_.data_dir, ec);
}

void SceneHarness::load() { world.load_scene(builder_); }

void SceneHarness::step(int frames) {
  for (int i = 0; i < frames; ++i) world.run_frame(kStep);
}

void SceneHarness::run_seconds(float seconds) { step(eng::frames_in(seconds)); }

bool SceneHarness::run_until(const std::function<bool()>& done, float max_seconds) {
  const int frames = eng::frames_in(max_seconds);
  for (int i = 0; i < frames; ++i) {
    // Testing before each step means a condition that already holds costs no frame; the check
    // after the loop covers the last step.
    if (done()) return true;
    step();
  }
  return done();
}

std::optional<eng::Vec2> SceneHarness::screen_of(const std::string& object_name) const {
  eng::GameObject* go = world.find_by_name(object_name);
  eng::Camera* cam = eng::Camera::main();
  if (!go) return std::nullopt;
  // UI objects are answered before the camera check, so they need no main camera.
  if (go->get<eng::ui::RectTransform>()) return eng::ui::tap_point(*go);
  if (!cam) return std::nullopt;
  const eng::Vec3 s = cam->world_to_screen(go->transform.position());
  return eng::Vec2{s.x, s.y};
}

void SceneHarness::press_at(eng::Vec2 screen) {
  eng::Input::inject_press(screen);
  // This frame runs with the button down; the release is injected only afterwards, so the scene
  // sees the two in separate frames.
  step();
  eng::Input::inject_release(screen);
  step();
}

bool SceneHarness::press(const std::string& object_name) {
  auto s = screen_of(object_name);
  // False means only that no position was found; true does not say that anything reacted.
  if (!s) return false;
  press_at(*s);
  return true;
}

bool SceneHarness::screenshot(const std::string& png_path) {
  return renderer() && renderer()->screenshot(png_path);
}

}  // namespace test
