// Scene harness: a headless world on a fixed step, with the real input path and optional rendering.
#include "tests/support/scene_harness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "scene/scene.h"

namespace test {

SceneHarness::SceneHarness(Builder builder) : SceneHarness(std::move(builder), Def{}) {}

SceneHarness::SceneHarness(Builder builder, Def def) : builder_(std::move(builder)), def_(def) {
  eng::log_set_echo(std::getenv("NAIL_TEST_LOG") != nullptr);
  if (!builder_) builder_ = build_scene;
  std::string tmpl = (std::filesystem::temp_directory_path() / "nail-scene-XXXXXX").string();
  if (char* d = mkdtemp(tmpl.data())) data_dir_ = d;
  eng::DataDir::set(data_dir_);
  eng::KeyValueStore::close();
  eng::KeyValueStore::open(data_dir_);
  eng::Resources::set_root(NAIL_TEST_RESOURCE_DIR);
  eng::Audio::set_resource_root(NAIL_TEST_RESOURCE_DIR);
  eng::Audio::set_backend(nullptr);  // a fresh test backend: playback follows the frame clock
  eng::Audio::set_paused(false);
  eng::Screen::set_size(def_.width, def_.height);
  if (def_.render) {
    eng::Window::Def wd;
    wd.width = def_.width;
    wd.height = def_.height;
    wd.headless = true;
    window_ = eng::Window::create(wd);
    if (window_) renderer_ = eng::Renderer::create(*window_, {}, &world);
  }
  eng::Input::install(world);
  eng::Audio::attach(world);
  world.time().maximum_delta = 10;  // tests choose their own long frames
}

SceneHarness::~SceneHarness() {
  renderer_.reset();
  eng::KeyValueStore::close();
  std::error_code ec;
  if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_, ec);
}

void SceneHarness::load() { world.load_scene(builder_); }

void SceneHarness::step(int frames) {
  for (int i = 0; i < frames; ++i) world.run_frame(kStep);
}

void SceneHarness::run_seconds(float seconds) { step(static_cast<int>(seconds / kStep + 0.5f)); }

bool SceneHarness::run_until(const std::function<bool()>& done, float max_seconds) {
  const int frames = static_cast<int>(max_seconds / kStep + 0.5f);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

std::optional<eng::Vec2> SceneHarness::screen_of(const std::string& object_name) const {
  eng::GameObject* go = world.find_by_name(object_name);
  eng::Camera* cam = eng::Camera::main();
  if (!go || !cam) return std::nullopt;
  const eng::Vec3 s = cam->world_to_screen(go->transform.position());
  return eng::Vec2{s.x, s.y};
}

void SceneHarness::press_at(eng::Vec2 screen) {
  eng::Input::inject_press(screen);
  step();
  eng::Input::inject_release(screen);
  step();
}

bool SceneHarness::press(const std::string& object_name) {
  auto s = screen_of(object_name);
  if (!s) return false;
  press_at(*s);
  return true;
}

bool SceneHarness::screenshot(const std::string& png_path) {
  return renderer_ && renderer_->screenshot(png_path);
}

}  // namespace test
