// The one start-up of the process-wide services: the data directory and its store, the built
// resources, audio, the screen (a real window, a headless one, or only a size), the renderer and
// input on a fresh world. The game, its tests and its tools all start through boot(), so what a
// test runs is what a player runs; only the fields of BootDef differ, and each says why.
#pragma once
#include <memory>
#include <string>

#include "engine/boot/frame_stats.h"
#include "engine/core/time.h"

namespace eng {

class Window;
class World;
class Renderer;

// The exact frame step that tests and tools drive the game with (the game runs on the clock).
inline constexpr float kFixedStep = 1 / 60.f;
// Whole frames of kFixedStep in `seconds`, to the nearest frame: 1.1 s is 66 frames. Negative: 0.
int frames_in(float seconds);

struct BootDef {
  enum class Display {
    Window,    // a real window on the desktop (needs a display)
    Headless,  // a window no one sees: pictures without a display
    None,      // no window at all: only the screen size, for logic that draws nothing
  };
  enum class Sound {
    Device,  // the audio device, or silence (logged) when there is none
    Test,    // a fresh test backend: silent, playback follows the frame clock
  };

  Display display = Display::Window;
  int width = 540;          // window points (with Display::None, the screen's pixels)
  int height = 960;
  std::string title;        // empty: the window's own default
  bool renderer = true;     // draw into the window (ignored without one)
  std::string resource_dir; // empty: the build's resource folder
  std::string data_dir;     // empty: the platform's folder for this application
  Sound sound = Sound::Device;
  float maximum_delta = Time{}.maximum_delta;  // a longer frame counts as this long
};

// What boot() made. Destroyed in the order the services depend on each other: the renderer, the
// store, the world, then the window. Its destruction (the game quitting) first logs the frame-time
// statistics of the run (FrameStats::summary) when a window drew frames.
class Engine {
 public:
  Engine() = default;
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::unique_ptr<Window> window;     // none with Display::None or when it could not be opened
  std::unique_ptr<World> world;       // always there
  std::unique_ptr<Renderer> renderer; // none without a window, when not asked for, or on failure
  std::string error;                  // why an asked-for window or renderer is missing; else empty
  FrameStats frame_stats;             // every frame's end, after the renderer presented it

  bool ok() const { return error.empty(); }
};

// Sets every service up for a fresh world (the store of an earlier boot is closed first) and wires
// the window's events to input and to the application's pause, resume and quit. Never null; check
// ok() when a missing window or renderer matters.
std::unique_ptr<Engine> boot(const BootDef& def);

}  // namespace eng
