// The window over SDL2's video subsystem: real, offscreen, or a bare surface when no video driver
// can be had. Keeps Screen at the drawable size and fans SDL events out to listeners.
#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"

namespace eng {
namespace {

// The video driver this process runs. A process keeps the first driver it brings up: a headless
// window after a real one draws into a plain surface, and a real window is refused once the
// process has drawn with the offscreen driver. Real-window tests therefore run in processes of
// their own.
std::string& process_driver() {
  static std::string driver;
  return driver;
}

// Drivers that put nothing on a screen; SDL falls back to them when no display answers.
bool shows_nothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// True when SDL_VIDEODRIVER (or its hint) names the driver: a window asked for on purpose.
bool asked_for(std::string_view driver) {
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!wanted) return false;
  for (std::string_view rest = wanted; !rest.empty();) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == driver) return true;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return false;
}

// Brings the video subsystem up with the offscreen driver, whatever SDL_VIDEODRIVER says, and
// leaves the hint as it was so a later real window still finds the display.
bool init_offscreen_video() {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return ok;
}

}  // namespace

std::unique_ptr<Window> Window::create(const Def& def) {
  std::unique_ptr<Window> w(new Window());
  w->def_ = def;
  w->def_.width = std::max(def.width, 1);
  w->def_.height = std::max(def.height, 1);
  if (w->def_.title.empty()) w->def_.title = settings::kGameName;
  const Def& d = w->def_;

  if (!d.headless) {
    if (process_driver() == "offscreen" && !asked_for("offscreen")) {
      log("Window: this process draws headless with the offscreen driver; a real window needs a process of its own");
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Without a GPU, Mesa draws with its software rasteriser, which starts a thread per CPU and
    // wakes them all for every frame: for frames this small the waking costs more than the extra
    // threads draw (the idle menu took a fifth less CPU with four than with fifteen, and held 60
    // frames a second at 1080x1920). Four, unless the user chose; other drivers ignore it.
    SDL_setenv("LP_NUM_THREADS", "4", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log(std::string("Window: no video driver for a real window: ") + SDL_GetError());
      return nullptr;
    }
    w->video_inited_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (shows_nothing(driver) && !asked_for(driver)) {
      log("Window: no display answered (SDL fell back to its " + driver + " driver)");
      return nullptr;
    }
    process_driver() = driver;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, d.width,
                                  d.height, flags);
    if (!w->window_) {
      log(std::string("Window: SDL_CreateWindow failed: ") + SDL_GetError());
      return nullptr;
    }
    w->driver_ = SDL_GetCurrentVideoDriver();
  } else {
    // Headless: the offscreen driver when this process may start it (or already runs it),
    // otherwise a plain surface that the software renderer draws into.
    const bool video_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const char* current = video_up ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!video_up && (process_driver().empty() || process_driver() == "offscreen")) {
      w->video_inited_ = init_offscreen_video();
      if (w->video_inited_) process_driver() = "offscreen";
    } else if (current && std::string(current) == "offscreen") {
      w->video_inited_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (w->video_inited_) {
      // Keep SDL from backing the window surface with a hidden GPU renderer: headless stays CPU.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      w->window_ = SDL_CreateWindow(d.title.c_str(), 0, 0, d.width, d.height, SDL_WINDOW_HIDDEN);
      if (w->window_) {
        w->driver_ = SDL_GetCurrentVideoDriver();
      } else {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        w->video_inited_ = false;
      }
    }
    if (!w->window_) {
      w->events_inited_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
      w->surface_ = SDL_CreateRGBSurfaceWithFormat(0, d.width, d.height, 32, SDL_PIXELFORMAT_RGBA32);
      if (!w->surface_) {
        log(std::string("Window: cannot create a headless surface: ") + SDL_GetError());
        return nullptr;
      }
      w->driver_ = "surface";
    }
  }
  w->sync_screen();
  return w;
}

Window::~Window() {
  if (window_) SDL_DestroyWindow(window_);
  if (surface_) SDL_FreeSurface(surface_);
  if (video_inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (events_inited_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

int Window::width() const {
  if (surface_) return surface_->w;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  if (surface_) return surface_->h;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

int Window::pixel_width() const {
  if (surface_) return surface_->w;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return w;
}

int Window::pixel_height() const {
  if (surface_) return surface_->h;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return h;
}

Vec2 Window::pixel_scale() const {
  return {static_cast<float>(pixel_width()) / static_cast<float>(std::max(width(), 1)),
          static_cast<float>(pixel_height()) / static_cast<float>(std::max(height(), 1))};
}

Vec2 Window::to_screen(float x_points, float y_points) const {
  const Vec2 s = pixel_scale();
  return {x_points * s.x, static_cast<float>(pixel_height()) - y_points * s.y};
}

bool Window::resize(int w, int h) {
  if (!window_) return false;
  SDL_SetWindowSize(window_, std::max(w, 1), std::max(h, 1));
  sync_screen();
  return true;
}

void Window::set_title(const std::string& title) {
  def_.title = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::pump() {
  SDL_Event e;
  const Uint32 my_id = window_ ? SDL_GetWindowID(window_) : 0;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == my_id) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          sync_screen();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        default:
          break;
      }
    }
    // Copy the list: a listener may add or remove listeners.
    const std::vector<Listener> now = listeners_;
    for (const Listener& l : now) l.fn(e);
  }
  return !quit_;
}

int Window::add_event_listener(std::function<void(const SDL_Event&)> fn) {
  listeners_.push_back({next_listener_, std::move(fn)});
  return next_listener_++;
}

void Window::remove_event_listener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Window::sync_screen() { Screen::set_size(pixel_width(), pixel_height()); }

}  // namespace eng
