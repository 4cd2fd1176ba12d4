// A small UI stage: a world with the input hook, a screen of a chosen size, the main camera at
// (0, 0, -10), a canvas, and presses injected at canvas points (reference pixels).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"

namespace ui_test {
using namespace eng;

struct ScreenShape {
  const char* name;
  int width, height;
};
// A tall phone, a landscape phone and a tablet.
inline const ScreenShape kShapes[] = {{"1080x1920", 1080, 1920}, {"1280x720", 1280, 720}, {"1536x2048", 1536, 2048}};

class Stage {
 public:
  explicit Stage(int w = 1080, int h = 1920) {
    log_set_echo(false);
    Screen::set_size(w, h);
    Input::set_ui_press_filter({});
    Input::install(world);
    GameObject* cam = world.create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform.local_position = {0, 0, -10};
    camera = cam->add<Camera>();
    canvas_go = world.create("Canvas");
    canvas = canvas_go->add<ui::Canvas>();
  }
  ~Stage() { Input::set_ui_press_filter({}); }

  Vec2 screen(Vec2 canvas_point) const { return canvas->canvas_to_screen(canvas_point); }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.run_frame(1.f / 60.f);
  }
  void press(Vec2 at) {
    Input::inject_press(screen(at));
    frame();
  }
  void move(Vec2 at) {
    Input::inject_move(screen(at));
    frame();
  }
  void release(Vec2 at) {
    Input::inject_release(screen(at));
    frame();
  }
  // Presses at `from` and moves by `step` on each of `frames` frames, still held; returns where.
  Vec2 drag(Vec2 from, Vec2 step, int frames) {
    press(from);
    for (int i = 0; i < frames; ++i) move(from = from + step);
    return from;
  }
  void tap(Vec2 at) {
    press(at);
    release(at);
  }

  World world;
  Camera* camera = nullptr;
  GameObject* canvas_go = nullptr;
  ui::Canvas* canvas = nullptr;
};

}  // namespace ui_test
