// A small stage for the input and physics tests: a world with the input hook, a 1080 x 1920
// screen, the main camera at (0, 0, -10), and small functions to place colliders and press on them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace input_test {
using namespace eng;

// Writes "name:press", "name:drag", "name:release" into a shared journal.
class Probe : public Cloneable<Probe>, public PointerHandler {
 public:
  Probe(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void on_press() override { journal_->push_back(name_ + ":press"); }
  void on_drag() override { journal_->push_back(name_ + ":drag"); }
  void on_release() override { journal_->push_back(name_ + ":release"); }

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    Screen::set_size(1080, 1920);
    Input::set_ui_press_filter({});
    Input::install(world);
    GameObject* cam = world.create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform.local_position = {0, 0, -10};
    camera = cam->add<Camera>();
  }
  void TearDown() override { Input::set_ui_press_filter({}); }

  // A box collider of `size` at world `pos` whose presses are written to the journal.
  GameObject* box(const std::string& name, Vec3 pos, Vec2 size = {0.4f, 0.4f}, GameObject* parent = nullptr) {
    GameObject* go = world.create(name, parent);
    go->transform.local_position = pos;
    go->add<BoxCollider2D>()->size = size;
    go->add<Probe>(&journal, name);
    return go;
  }
  Vec2 screen_at(Vec3 world_point) const { return camera->world_to_screen(world_point).xy(); }
  void frame() { world.run_frame(1.f / 60.f); }
  // Press at a world point, hold for `held` frames, release at `release_at`, one frame each.
  void tap(Vec3 at, int held = 0, Vec3 release_at = {NAN, 0, 0}) {
    Input::inject_press(screen_at(at));
    frame();
    for (int i = 0; i < held; ++i) frame();
    Input::inject_release(screen_at(std::isnan(release_at.x) ? at : release_at));
    frame();
  }

  World world;
  Camera* camera = nullptr;
  std::vector<std::string> journal;
};

}  // namespace input_test
