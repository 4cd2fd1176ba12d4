// The game's window: a real SDL window on a display, or a headless one for tests and tools
// (SDL's offscreen video driver, or, when that cannot be had, a plain SDL surface). It pumps SDL
// events, hands them to listeners and keeps Screen at the drawable size. Drawing into it is the
// Renderer's (engine/render/renderer.h).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace eng {

class Window {
 public:
  struct Def {
    int width = 540;  // window points; a phone's portrait shape by default
    int height = 960;
    std::string title;       // empty: the game's name (a setting of the build)
    bool headless = false;   // no display needed: offscreen driver or a plain surface
    bool resizable = true;
    bool vsync = false;      // read by the renderer when it is created
  };

  // Opens the window, or returns none (logged) when SDL cannot give one. A real window needs a
  // display (SDL_VIDEODRIVER, if set, picks the driver): SDL falling back to a driver that shows
  // nothing counts as none, and so does a process that has drawn headless with the offscreen
  // driver (one video driver per process). A headless one always succeeds unless memory runs out.
  static std::unique_ptr<Window> create(const Def& def);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const Def& def() const { return def_; }
  bool headless() const { return def_.headless; }
  // The SDL video driver in use ("x11", "wayland", "offscreen"), or "surface" for the fallback.
  const std::string& driver() const { return driver_; }

  // Size in window points (what SDL reports for mouse events) and in drawable pixels.
  int width() const;
  int height() const;
  int pixel_width() const;
  int pixel_height() const;
  // Drawable pixels per window point along x and y (2 on a typical high-DPI screen).
  Vec2 pixel_scale() const;
  // An event position in window points (origin top-left) as screen pixels, origin bottom-left:
  // the convention of Screen, cameras and touches.
  Vec2 to_screen(float x_points, float y_points) const;

  // Resizes the window (points) and updates Screen. The surface fallback cannot resize: false.
  bool resize(int w, int h);
  void set_title(const std::string& title);

  // Handles every pending SDL event: size changes update Screen, then each listener sees the
  // event. Returns false once a quit was asked for (window closed, SDL_QUIT), true otherwise.
  bool pump();
  bool quit_requested() const { return quit_; }
  // Listeners run in the order added, inside pump(). The event is transient: do not keep it.
  int add_event_listener(std::function<void(const SDL_Event&)> fn);
  void remove_event_listener(int id);

  // Backend handles for the renderer. Exactly one of them is set.
  SDL_Window* sdl_window() const { return window_; }
  SDL_Surface* surface() const { return surface_; }

 private:
  Window() = default;
  void sync_screen();

  Def def_;
  std::string driver_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  bool video_inited_ = false;
  bool events_inited_ = false;
  bool quit_ = false;
  struct Listener {
    int id;
    std::function<void(const SDL_Event&)> fn;
  };
  std::vector<Listener> listeners_;
  int next_listener_ = 1;
};

}  // namespace eng
