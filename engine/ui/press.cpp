// The press the UI holds: claimed through Input's UI press filter when it lands on an element,
// then followed by the canvas that took it until the release. Main thread only.
#include "engine/ui/press.h"

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_list.h"

namespace eng::ui::press {
namespace {

struct Held {
  Ref<Canvas> canvas;
  Ref<Button> button;    // the button pressed, if the element is one
  Ref<ScrollList> list;  // the list that scrolls if the press moves past the slop
  Vec2 start, last;      // screen pixels
  bool dragging = false;
};

struct State {
  std::vector<Ref<Canvas>> canvases;
  Held held;
  bool active = false;
};

State& state() {
  static State s;
  return s;
}

// The nearest enabled list on the object or above it, below its canvas.
ScrollList* list_above(GameObject* go) {
  for (; go && !go->get<Canvas>(); go = go->parent())
    if (ScrollList* l = go->get<ScrollList>(); l && l->enabled()) return l;
  return nullptr;
}

// Lets go of the held press; a row being dragged is let go too, so it is never left dragging.
void drop(State& s) {
  if (ScrollList* l = s.held.list.get(); l && s.held.dragging) l->end_drag();
  s.active = false;
  s.held = {};
}

}  // namespace

void add_canvas(Canvas& canvas) {
  State& s = state();
  std::erase_if(s.canvases, [](const Ref<Canvas>& c) { return !c; });
  if (std::find(s.canvases.begin(), s.canvases.end(), Ref<Canvas>(&canvas)) == s.canvases.end())
    s.canvases.emplace_back(&canvas);
  Input::set_ui_press_filter(claim);
}

void remove_canvas(Canvas& canvas) {
  State& s = state();
  std::erase_if(s.canvases, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
  if (s.active && s.held.canvas.get() == &canvas) drop(s);
}

bool claim(Vec2 screen) {
  State& s = state();
  s.active = false;
  s.held = {};
  std::vector<Canvas*> live;
  for (const Ref<Canvas>& c : s.canvases)
    if (Canvas* p = c.get(); p && p->is_active_and_enabled()) live.push_back(p);
  // The highest canvas first; among equals the one registered last.
  std::stable_sort(live.begin(), live.end(), [](const Canvas* a, const Canvas* b) { return a->sort_order > b->sort_order; });
  for (auto it = live.begin(); it != live.end(); ++it) {
    GameObject* hit = (*it)->element_at(screen);
    if (!hit) continue;
    Held& h = s.held;
    h.canvas = *it;
    h.button = hit->get<Button>();
    h.list = list_above(hit);
    if (ScrollList* l = h.list.get()) l->stop();  // a finger on a moving row catches it
    h.start = h.last = screen;
    s.active = true;
    return true;
  }
  return false;
}

void follow(Canvas& canvas) {
  State& s = state();
  if (!s.active || s.held.canvas.get() != &canvas) return;
  if (Input::touch_count() == 0) {  // the release went by unseen (the canvas was away)
    drop(s);
    return;
  }
  const Touch t = Input::touch();
  Held& h = s.held;
  const float k = Canvas::scale_for(Screen::height());
  const float dt = canvas.game_object().world().time().unscaled_delta;
  switch (t.phase) {
    case TouchPhase::Began:
      return;  // the press frame: claim() has done its part
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (ScrollList* l = h.list.get()) {
        if (!h.dragging && (t.position - h.start).length() / k > canvas.tap_slop) {
          h.dragging = true;
          l->begin_drag();
          h.last = h.start;  // the row catches up with the finger, slop included
        }
        if (h.dragging) l->drag_by((t.position.x - h.last.x) / k, dt);
      }
      h.last = t.position;
      return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      Button* b = h.button.get();
      const bool taps = !h.dragging && b && t.phase == TouchPhase::Ended && b->is_active_and_enabled() &&
                        canvas.element_at(t.position) == &b->game_object();
      drop(s);  // before the action, which may press, reload or destroy: nothing held outlives it
      if (taps) b->tap();
      return;
    }
  }
}

bool holds(const Button& button) {
  const State& s = state();
  return s.active && !s.held.dragging && s.held.button.get() == &button;
}

}  // namespace eng::ui::press
