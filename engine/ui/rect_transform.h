// Rect transforms: where a UI object sits on its canvas. Every UI object carries one; its rect is
// placed inside its parent's rect by anchors, a pivot, a position and a size, all in reference
// pixels (canvas.h: the screen is 1280 of them high). The object's own Transform is not used by
// the UI; rotation is not supported.
#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng::ui {

class Canvas;

// An axis-aligned rectangle by its bottom-left (min) and top-right (max) corners.
struct Rect {
  Vec2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return {width(), height()}; }
  Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  bool empty() const { return !(max.x > min.x) || !(max.y > min.y); }
  // Edges included.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Rect intersect(const Rect& o) const {
    return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)}, {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// How a rect is laid out in its parent. Lengths are reference pixels of the parent's local units
// (before this rect's own scale).
struct RectDef {
  Vec2 anchor_min{0.5f, 0.5f};  // corners of the anchor box, as fractions of the parent's rect
  Vec2 anchor_max{0.5f, 0.5f};  // ((0, 0) its bottom-left, (1, 1) its top-right)
  Vec2 pivot{0.5f, 0.5f};       // the point of this rect, as a fraction of it, that `position`
                                // places and `scale` keeps fixed
  Vec2 position;                // the pivot's offset from the anchor reference point: the point
                                // of the anchor box at the pivot's fraction (with anchors at the
                                // parent's centre, the offset from the parent's centre)
  Vec2 size{100, 100};          // per axis: the width/height when both anchors are equal there,
                                // else added to the anchor box's span (0: exactly the span)
  Vec2 scale{1, 1};             // scales this rect and everything under it about the pivot
};

// A placed rect: its rect in its own local units (origin at its pivot) and how local units map to
// canvas reference pixels (origin at the screen centre): canvas = origin + scale * local.
struct Placement {
  Rect local;
  Vec2 origin;
  Vec2 scale{1, 1};
  Vec2 to_canvas(Vec2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
  Rect in_canvas() const;
};

// The layout rule itself: the placement of a rect described by `def` inside a parent placed at
// `parent`. Pure: no objects are read.
Placement place(const RectDef& def, const Placement& parent);

class RectTransform : public Cloneable<RectTransform>, public RectDef {
 public:
  explicit RectTransform(RectDef def = {}) : RectDef(def) {}

  // The canvas this rect is drawn on: the nearest Canvas on the object or an ancestor, or none.
  Canvas* canvas() const;
  // This rect's placement, through every parent up to its canvas (with none, a canvas of the
  // whole screen). A scrolling list's content is placed where the list's position puts it.
  Placement placement() const;
  // The rect in canvas reference pixels (origin at the screen centre, y up).
  Rect canvas_rect() const { return placement().in_canvas(); }
  // The rect in screen pixels (origin at the bottom-left, as Input's touches).
  Rect screen_rect() const;
};

// Makes a UI object: a child of `parent` (none: a root) with a RectTransform of `def`.
// The world owns the object; the returned pointer is valid until it is destroyed.
GameObject* create_rect(std::string name, GameObject* parent, const RectDef& def = {});

}  // namespace eng::ui
