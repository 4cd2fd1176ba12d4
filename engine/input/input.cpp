// The primary touch: an event queue fed by SDL and by injection, one phase step per frame, and
// delivery of press/drag/release to the handlers on the picked object.
//
// Index: state | queue | SDL events | frame step | delivery | queries
#include "engine/input/input.h"

#include <SDL.h>

#include <cassert>
#include <deque>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/pick.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace eng {
namespace {

// ---- state ---------------------------------------------------------------------------------

enum class EventKind { Press, Move, Release, Cancel };
enum class Source { None, Injected, Mouse, Finger };

struct Event {
  EventKind kind;
  Vec2 position;
};

struct State {
  // The queue, and who holds the pointer once everything queued has been applied.
  std::deque<Event> queue;
  bool queued_down = false;
  Source holder = Source::None;
  SDL_FingerID finger = 0;

  // This frame's touch.
  bool has_touch = false;
  Touch touch;
  Vec2 pointer;

  Ref<GameObject> pressed;
  std::function<bool(Vec2)> ui_filter;
  uint64_t install_generation = 0;
  unsigned screen_seen = 0;  // Screen::revision() when the live hook last looked
};

State& state() {
  static State s;
  return s;
}

// ---- queue ---------------------------------------------------------------------------------

void enqueue(EventKind kind, Vec2 position, Source source) {
  State& s = state();
  switch (kind) {
    case EventKind::Press:
      if (s.queued_down) return;
      s.queued_down = true;
      s.holder = source;
      break;
    case EventKind::Move:
      if (s.queued_down && s.holder != source) return;
      // Consecutive moves fold into one, so a burst of motion between frames stays one entry.
      if (!s.queue.empty() && s.queue.back().kind == EventKind::Move) {
        s.queue.back().position = position;
        return;
      }
      break;
    case EventKind::Release:
      if (!s.queued_down || s.holder != source) return;
      s.queued_down = false;
      s.holder = Source::None;
      break;
    case EventKind::Cancel:
      if (!s.queued_down) return;
      s.queued_down = false;
      s.holder = Source::None;
      break;
  }
  s.queue.push_back({kind, position});
}

// ---- SDL events ----------------------------------------------------------------------------

// Mouse positions come in window points, origin top-left; Screen is in drawable pixels.
Vec2 mouse_to_screen(uint32_t window_id, float x, float y) {
  float sx = 1, sy = 1;
  if (SDL_Window* w = SDL_GetWindowFromID(window_id)) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
      sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
    }
  }
  return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

// Finger positions are fractions of the window, origin top-left.
Vec2 finger_to_screen(float x, float y) {
  return {x * static_cast<float>(Screen::width()), (1.f - y) * static_cast<float>(Screen::height())};
}

// ---- delivery ------------------------------------------------------------------------------

enum class Delivery { Press, Drag, Release };

void deliver(GameObject* object, Delivery what) {
  if (!object || !object->active_in_hierarchy()) return;
  // Handlers may add components or toggle each other: collect first, check each at its turn.
  std::vector<std::pair<Component*, PointerHandler*>> handlers;
  for (const auto& c : object->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get(), h);
  for (auto [component, handler] : handlers) {
    if (!component->enabled() || !object->active_in_hierarchy()) continue;
    switch (what) {
      case Delivery::Press: handler->on_press(); break;
      case Delivery::Drag: handler->on_drag(); break;
      case Delivery::Release: handler->on_release(); break;
    }
  }
}

GameObject* pick_under(Vec2 screen) {
  Camera* camera = Camera::main();
  if (!camera) {
    log_once("input-no-main-camera", "Input: no camera tagged MainCamera; presses reach no collider");
    return nullptr;
  }
  const Vec3 from = camera->screen_to_world({screen.x, screen.y, 0});
  const Vec3 ahead = camera->screen_to_world({screen.x, screen.y, 1});
  // `ahead` is one world unit further than `from`, so t counts world units in front.
  return pick({from, ahead - from, camera->near_clip, camera->far_clip}, camera->culling_mask).object;
}

}  // namespace

// ---- SDL events ----

void Input::handle_sdl_event(const SDL_Event& e) {
  State& s = state();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      enqueue(e.type == SDL_MOUSEBUTTONDOWN ? EventKind::Press : EventKind::Release,
              mouse_to_screen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
              Source::Mouse);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      enqueue(EventKind::Move,
              mouse_to_screen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
              Source::Mouse);
      return;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || s.queued_down) return;
      s.finger = e.tfinger.fingerId;
      enqueue(EventKind::Press, finger_to_screen(e.tfinger.x, e.tfinger.y), Source::Finger);
      return;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || s.holder != Source::Finger || e.tfinger.fingerId != s.finger)
        return;
      enqueue(e.type == SDL_FINGERUP ? EventKind::Release : EventKind::Move,
              finger_to_screen(e.tfinger.x, e.tfinger.y), Source::Finger);
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) enqueue(EventKind::Cancel, {}, Source::None);
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      enqueue(EventKind::Cancel, {}, Source::None);
      return;
    default:
      return;
  }
}

void Input::inject_press(Vec2 screen) { enqueue(EventKind::Press, screen, Source::Injected); }
void Input::inject_move(Vec2 screen) { enqueue(EventKind::Move, screen, Source::Injected); }
void Input::inject_release(Vec2 screen) { enqueue(EventKind::Release, screen, Source::Injected); }
void Input::inject_cancel() { enqueue(EventKind::Cancel, {}, Source::None); }

// ---- frame step ----

void Input::install(World& world) {
  State& s = state();
  const uint64_t generation = ++s.install_generation;
  s.queue.clear();
  s.queued_down = false;
  s.holder = Source::None;
  s.has_touch = false;
  s.pressed.reset();
  // A change of screen size is told to the world before the touch is picked, so a press in that
  // frame meets the layout of the new screen.
  s.screen_seen = Screen::revision();
  world.add_hook(Phase::Input, [generation, &world] {
    State& now = state();
    if (now.install_generation != generation) return;
    if (Screen::revision() != now.screen_seen) {
      now.screen_seen = Screen::revision();
      world.send_screen_resize();
    }
    Input::process_frame();
  });
}

void Input::process_frame() {
  State& s = state();
  if (s.has_touch && (s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Cancelled)) {
    s.has_touch = false;
    s.pressed.reset();
  }

  if (s.has_touch) {
    // Held: fold the moves, stop at the first release or cancel (at most one change a frame).
    const Vec2 before = s.touch.position;
    Vec2 now = before;
    TouchPhase phase = TouchPhase::Stationary;
    while (!s.queue.empty()) {
      const Event ev = s.queue.front();
      s.queue.pop_front();
      if (ev.kind == EventKind::Move) {
        now = ev.position;
      } else if (ev.kind == EventKind::Release) {
        now = ev.position;
        phase = TouchPhase::Ended;
        break;
      } else if (ev.kind == EventKind::Cancel) {
        phase = TouchPhase::Cancelled;
        break;
      }
    }
    if (phase == TouchPhase::Stationary && !(now == before)) phase = TouchPhase::Moved;
    s.touch.phase = phase;
    s.touch.position = now;
    s.touch.delta_position = now - before;
    s.pointer = now;
  } else {
    // Free: hover moves update the pointer; a press begins a touch and waits for the next frame
    // before anything queued after it is applied.
    while (!s.queue.empty()) {
      const Event ev = s.queue.front();
      s.queue.pop_front();
      if (ev.kind == EventKind::Move) {
        s.pointer = ev.position;
      } else if (ev.kind == EventKind::Press) {
        s.has_touch = true;
        s.touch = {ev.position, TouchPhase::Began, 0, {}};
        s.pointer = ev.position;
        break;
      }
    }
  }

  if (!s.has_touch) return;
  switch (s.touch.phase) {
    case TouchPhase::Began: {
      s.pressed.reset();
      const Vec2 at = s.touch.position;
      if (s.ui_filter && s.ui_filter(at)) return;
      GameObject* hit = pick_under(at);
      s.pressed = hit;
      deliver(hit, Delivery::Press);
      return;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      deliver(s.pressed.get(), Delivery::Drag);
      return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      deliver(s.pressed.get(), Delivery::Release);
      return;
  }
}

void Input::set_ui_press_filter(std::function<bool(Vec2 screen)> filter) { state().ui_filter = std::move(filter); }

// ---- queries ----

int Input::touch_count() { return state().has_touch ? 1 : 0; }

Touch Input::touch(int i) {
  const State& s = state();
  assert(i == 0 && s.has_touch && "Input::touch: no such touch this frame; check touch_count() first");
  if (i == 0 && s.has_touch) return s.touch;
  return {s.pointer, TouchPhase::Ended, 0, {}};
}

bool Input::mouse_button(int button) {
  const State& s = state();
  return button == 0 && s.has_touch && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Cancelled;
}

bool Input::mouse_button_down(int button) {
  return button == 0 && state().has_touch && state().touch.phase == TouchPhase::Began;
}

bool Input::mouse_button_up(int button) {
  const State& s = state();
  return button == 0 && s.has_touch && (s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Cancelled);
}

Vec2 Input::mouse_position() { return state().pointer; }

GameObject* Input::pressed_object() { return state().pressed.get(); }

}  // namespace eng
