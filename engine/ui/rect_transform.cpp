// The layout rule of rect transforms and the walk from a rect up to its canvas.
#include "engine/ui/rect_transform.h"

#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_walk.h"
#include "engine/ui/scroll_list.h"

namespace eng::ui {

// Turns anchor-based definitions into rects on a canvas and on the screen. A placement is worked
// out from the top down: the walk collects ancestors up to the nearest canvas, then applies the
// layout rule from the canvas side back to the object, each result being the next one's parent. No
// result is kept, so every query repeats the walk and sees the current fields. Corners are sorted
// after mapping because a negative scale swaps them.
Rect Placement::in_canvas() const {
  const Vec2 a = to_canvas(local.min), b = to_canvas(local.max);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

Placement place(const RectDef& def, const Placement& parent) {
  const Rect& pr = parent.local;
  const Vec2 psize = pr.size();
  const Vec2 amin{pr.min.x + def.anchor_min.x * psize.x, pr.min.y + def.anchor_min.y * psize.y};
  const Vec2 amax{pr.min.x + def.anchor_max.x * psize.x, pr.min.y + def.anchor_max.y * psize.y};
  const Vec2 span = amax - amin;
  // With a parent 200 wide, anchors at 0 and 1 and size -20, the span is 200 and the rect 180
  // wide.
  const Vec2 size = span + def.size;
  const Vec2 reference{amin.x + span.x * def.pivot.x, amin.y + span.y * def.pivot.y};
  Placement out;
  out.local = {{-def.pivot.x * size.x, -def.pivot.y * size.y},
               {(1 - def.pivot.x) * size.x, (1 - def.pivot.y) * size.y}};
  // Only the parent's scale applies here; the rect's own scale acts around this origin, which
  // keeps the pivot fixed.
  out.origin = parent.to_canvas(reference + def.position);
  out.scale = {parent.scale.x * def.scale.x, parent.scale.y * def.scale.y};
  return out;
}

namespace detail {

Placement place_object(const GameObject& child, const Placement& parent) {
  const RectTransform* rt = child.get<RectTransform>();
  if (!rt) return parent;  // a plain object passes its parent's rect on
  Placement p = place(*rt, parent);
  const GameObject* holder = child.parent();
  const ScrollList* list = holder ? holder->get<ScrollList>() : nullptr;
  if (list && list->enabled() && list->row() == rt) {
    const Rect view = parent.in_canvas(), row = p.in_canvas();
    // Shifts by the gap between the wanted left edge and the one place() gave, so the row's
    // position.x cancels out. For a view from -200 to 200, a row 1000 wide at 0.5 must start at
    // -500.
    p.origin.x += view.min.x + ScrollList::offset_for(row.width(), view.width(), list->position()) - row.min.x;
  }
  return p;
}

}  // namespace detail

Canvas* RectTransform::canvas() const {
  for (const GameObject* go = &game_object(); go; go = go->parent())
    if (Canvas* c = go->get<Canvas>()) return c;
  return nullptr;
}

Placement RectTransform::placement() const {
  std::vector<const GameObject*> chain;
  const Canvas* top = nullptr;
  for (const GameObject* go = &game_object(); go; go = go->parent()) {
    // Stops before adding the canvas's own object, whose rect comes from Canvas::placement
    // instead.
    if ((top = go->get<Canvas>())) break;
    chain.push_back(go);
  }
  Placement p = top ? top->placement() : Canvas::placement_for(Screen::width(), Screen::height());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = detail::place_object(**it, p);
  return p;
}

Rect RectTransform::screen_rect() const {
  const Rect r = canvas_rect();
  const float k = Canvas::scale_for(Screen::height());
  const Vec2 half = Canvas::size_for(Screen::width(), Screen::height()) * 0.5f;
  // Adding half the canvas size moves the origin from centre to bottom-left; this must precede the
  // scaling, as half is in reference pixels.
  return {(r.min + half) * k, (r.max + half) * k};
}

GameObject* create_rect(std::string name, GameObject* parent, const RectDef& def) {
  GameObject* go = create_object(std::move(name), parent);
  go->add<RectTransform>(def);
  return go;
}

}  // namespace eng::ui
