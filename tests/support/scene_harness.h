// The scene harness: boots the engine as the game does (engine/boot/boot.h), with a headless
// screen of a chosen size, a temporary data directory and the test audio backend, builds a scene
// (the real one by default) and drives it with the exact fixed step of the tools. Presses go through the real input path at the on-screen position of
// a named object.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"

namespace eng {
class Renderer;
}

namespace test {

class SceneHarness {
 public:
  using Builder = std::function<void(eng::World&)>;
  struct Def {
    int width = 1080;
    int height = 1920;
    bool render = false;  // attach a headless renderer (needed for screenshots and pixel checks)
    std::string data_dir;  // the data directory to play on, left as it is; empty: a fresh one, removed after
  };
  // Builder none: the game's own scene.
  explicit SceneHarness(Builder builder = nullptr);
  SceneHarness(Builder builder, Def def);
  ~SceneHarness();

 private:
  Builder builder_;
  Def def_;
  eng::BootDef boot_;
  std::unique_ptr<eng::Engine> engine_;

 public:
  eng::World& world;
  static constexpr float kStep = eng::kFixedStep;

  void load();
  void step(int frames = 1);
  void run_seconds(float seconds);
  // Steps until `done` holds or `max_seconds` of game time pass; true if it held.
  bool run_until(const std::function<bool()>& done, float max_seconds);

  // Screen position (pixels, origin bottom-left) of the object: a UI object where its rect shows
  // (ui::tap_point), another at its world position; none if there is none.
  std::optional<eng::Vec2> screen_of(const std::string& object_name) const;
  // Press and release at the object's screen position through the input path (one frame held).
  bool press(const std::string& object_name);
  void press_at(eng::Vec2 screen);
  bool screenshot(const std::string& png_path);

  const std::string& data_dir() const { return boot_.data_dir; }
  eng::Renderer* renderer() const { return engine_->renderer.get(); }
};

}  // namespace test
