// The engine's start-up (boot.h).
#include "engine/boot/boot.h"

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/memory.h"
#include "engine/platform/screen.h"
#include "engine/platform/services.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"

namespace eng {

// boot() turns a BootDef into a running Engine: storage and the resource root first, then sound,
// then a world, and last the screen, input and audio hooks that need that world. A window or
// renderer that cannot be made leaves its reason in the Engine's error, and the remaining steps
// still run. The destructor logs the frame times and takes the services down in a fixed order.
int frames_in(float seconds) { return seconds > 0 ? static_cast<int>(seconds / kFixedStep + 0.5f) : 0; }

Engine::~Engine() {
  if (window) {
    const std::string stats = frame_stats.summary();
    if (!stats.empty()) log(stats);
  }
  // The renderer was created from the window and the world, so it goes before both. Resetting by
  // hand also lets the store close between the renderer and the world.
  renderer.reset();
  KeyValueStore::close();
  world.reset();
  window.reset();
}

namespace {
void open_storage(const BootDef& def) {
  // Must come before the store opens, because path() is read right there.
  if (!def.data_dir.empty()) DataDir::set(def.data_dir);
  KeyValueStore::open(DataDir::path());
}

void set_resource_root(const BootDef& def) {
  const std::string root = def.resource_dir.empty() ? settings::kResourceDir : def.resource_dir;
  Resources::set_root(root);
  Audio::set_resource_root(root);
}

void start_sound(const BootDef& def) {
  if (def.sound == BootDef::Sound::Device) {
    Audio::use_device();
  } else {
    Audio::set_backend(nullptr);
    Audio::set_paused(false);
  }
}

void open_screen(const BootDef& def, Engine& e) {
  if (def.display == BootDef::Display::None) {
    // Returning here also skips the listeners below, which are added to a window.
    Screen::set_size(def.width, def.height);
    return;
  }
  Window::Def wd;
  wd.width = def.width;
  wd.height = def.height;
  if (!def.title.empty()) wd.title = def.title;
  wd.headless = def.display == BootDef::Display::Headless;
  e.window = Window::create(wd);
  if (!e.window) {
    e.error = wd.headless ? "no headless window" : "no window: is a display available?";
    return;
  }
  if (def.renderer) {
    e.renderer = Renderer::create(*e.window, {}, e.world.get());
    if (!e.renderer) e.error = "no renderer";
  }
  // The listener keeps a raw pointer, which stays good when the Engine changes hands because the
  // world is a separate heap object.
  World* world = e.world.get();
  e.window->add_event_listener([](const SDL_Event& ev) { Input::handle_sdl_event(ev); });
  e.window->add_event_listener([world](const SDL_Event& ev) {
    const platform::AppEvent app = platform::handle_app_event(ev, *world);
    if (app == platform::AppEvent::Paused) Audio::set_suspended(true);
    if (app == platform::AppEvent::Resumed) {
      Audio::set_suspended(false);
      KeyValueStore::retry();  // space or access may be back; a no-op when it is writable
    }
  });
}
}  // namespace

std::unique_ptr<Engine> boot(const BootDef& def) {
  auto e = std::make_unique<Engine>();
  platform::keep_big_blocks_mapped();
  open_storage(def);
  set_resource_root(def);
  start_sound(def);
  e->world = std::make_unique<World>();
  e->world->time().maximum_delta = def.maximum_delta;
  open_screen(def, *e);
  Input::install(*e->world);
  Audio::attach(*e->world);
  // After the renderer's hook, which was added first: the moment its frame is on screen.
  FrameStats* stats = &e->frame_stats;
  // The hook holds the address of a member, so the Engine must stay where it is: it is
  // heap-allocated and cannot be copied, and its destructor drops the world before frame_stats
  // goes.
  e->world->add_hook(Phase::Render, [stats] { stats->frame(); });
  return e;
}

}  // namespace eng
