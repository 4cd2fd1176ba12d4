// The left mouse button sent through a real window to a scene harness, as a player's mouse would.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "tests/support/scene_harness.h"

namespace test {

// Pushes one SDL mouse event (button down, button up, or motion with the left button `held`) at a
// screen point (pixels, origin bottom-left), pumps the window and steps one frame. False if SDL
// refused the event.
// A real window of `width` x `height` pixels whose events reach the game's input, and a renderer
// drawing the harness's world into it. Either member is none when it could not be made.
struct RealWindow {
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::Renderer> renderer;
};
RealWindow open_real_window(SceneHarness& h, int width, int height);

bool send_mouse(eng::Window& win, SceneHarness& h, uint32_t sdl_type, eng::Vec2 screen, bool held = true);

}  // namespace test
