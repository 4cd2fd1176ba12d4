// The autoplay player: drives the real scene at a fixed 60 fps step through the real input path
// (presses at the on-screen positions of the real buttons) and names every phase it reaches.
// Used by the autoplay tool and the whole-game benchmark.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

namespace autoplay {

inline constexpr float kStep = 1 / 60.f;

// The engine set up as the game sets it up, on a headless window: the data folder and its store,
// the built resources, audio and input on a fresh world. The caller loads the scene.
struct HeadlessGame {
  std::unique_ptr<eng::Window> window;  // first: outlives the world and the renderer
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::Renderer> renderer;
};
// None, with a printed reason, when no headless window or renderer can be made.
std::unique_ptr<HeadlessGame> start_headless(int width, int height, const std::string& data_dir);

class Player {
 public:
  // `out` is the folder for phase screenshots; empty: no screenshots.
  Player(eng::World& w, eng::Renderer* r, std::string out);
  virtual ~Player() = default;

  virtual void step(int n = 1);
  bool wait_for(const std::function<bool()>& done, float seconds);
  // Names a phase (repeats get -2, -3 ...), prints "phase NAME" and saves NAME.png.
  void phase(const std::string& base);
  // Presses and releases at the object's on-screen position; false if it is not on screen.
  bool press(const std::string& object);
  // The step's controls are in place: its gate is open and the slides have ended.
  bool at_step(int s, float seconds = 6);
  bool quiet = false;  // no "phase" lines
  // Draw only the frames that are pictured (a headless software renderer at phone size is slow).
  bool skip_frames_between_phases = true;

 protected:
  eng::World& world_;
  eng::Renderer* renderer_;
  std::string out_;
  std::map<std::string, int> seen_;
};

// Plays one whole game from the menu; false (with a printed reason) if it stops short.
bool play_game(Player& p);
// After a game: Home from the finished hand (unless the game already reloaded) and wait for the
// menu of the reloaded scene; false (with a printed reason) if it does not come.
bool back_to_menu(Player& p, int scene_loads_before);

}  // namespace autoplay
