// SpriteRenderer: shows a sprite on its object, with tint, sorting, flips and the draw modes
// simple, sliced (nine-slice at a size) and sized. Geometry follows the object's full world
// matrix, so any parent chain of position, rotation and non-uniform scale applies.
#pragma once
#include "engine/core/math.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace eng {

// An axis-aligned box in world units.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.f; }
  bool contains(Vec2 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
           p.y <= center.y + extents.y;
  }
};

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderable> {
 public:
  enum class DrawMode {
    Simple,  // the sprite at its own size (rect / ppu)
    Sliced,  // nine-slice at `size`: the border corners keep their size, edges and centre stretch
    Sized,   // the whole sprite stretched to `size`
  };

  SpritePtr sprite;             // shared; none draws nothing
  Color color = Color::white();  // multiplies the texture, alpha included
  DrawMode draw_mode = DrawMode::Simple;
  Vec2 size;                    // world units, for Sliced and Sized; (0, 0) means the sprite's size
  bool flip_x = false;          // mirror about the pivot
  bool flip_y = false;

  // Size drawn in the object's local units (before its transform's scale).
  Vec2 world_size() const;
  // The local rectangle drawn, relative to the object's origin: bottom-left and top-right.
  void local_rect(Vec2& bottom_left, Vec2& top_right) const;
  // The world-space box around the drawn rectangle, after the whole transform chain.
  Bounds bounds() const;
  // True if the world point (x, y) falls inside the drawn rectangle (rotation respected).
  bool contains_world_point(Vec2 p) const;

  void draw(DrawList& out) const override;
};

}  // namespace eng
