// Mouse events through a real window for the scene tests.
#include "tests/support/mouse.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace test {

// The event takes the window's own path: SDL's queue, then pump() hands it to the listeners, then
// one frame lets the scene react.
bool send_mouse(eng::Window& win, SceneHarness& h, uint32_t sdl_type, eng::Vec2 screen, bool held) {
  SDL_Event e{};
  e.type = sdl_type;
  const auto x = static_cast<Sint32>(screen.x);
  // SDL counts y down from the top, so the bottom-left y is flipped: in a window 1920 pixels high,
  // 100 becomes 1820.
  const auto y = static_cast<Sint32>(static_cast<float>(win.pixel_height()) - screen.y);
  if (sdl_type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(win.sdl_window());
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.windowID = SDL_GetWindowID(win.sdl_window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = sdl_type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  // SDL_PushEvent returns 0 for a filtered event and a negative value on error; either way no
  // frame is stepped.
  if (SDL_PushEvent(&e) != 1) return false;
  win.pump();
  h.step();
  return true;
}

RealWindow open_real_window(SceneHarness& h, int width, int height) {
  RealWindow r;
  r.window = eng::Window::create({.width = width, .height = height, .resizable = false});
  if (!r.window || !r.window->sdl_window()) return {};
  r.window->add_event_listener([](const SDL_Event& e) { eng::Input::handle_sdl_event(e); });
  r.renderer = eng::Renderer::create(*r.window, {}, &h.world);
  return r;
}

}  // namespace test
