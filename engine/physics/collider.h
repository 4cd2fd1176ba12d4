// Colliders: 2D boxes and polygons that answer point queries and receive presses, and 3D box
// press areas that receive presses only. Every collider follows its object's full transform.
// Leans on the core's components and transforms; polygons are traced from sprites (render).
//
// Index: Collider | Collider2D | BoxCollider2D | PolygonCollider2D | BoxPressArea3D
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/outline.h"

namespace eng {

struct Sprite;

// ---- Collider ------------------------------------------------------------------------------

// Common base. A collider takes part in queries and presses only while it is enabled and its
// object is active in the hierarchy; the physics keeps a list of exactly those.
class Collider : public Component {
 public:
  Collider();
  Collider(const Collider& o);
  ~Collider() override;

  void on_enable() final;
  void on_disable() final;

  // Creation order across all colliders, copies included; later colliders win ties in depth.
  uint64_t serial() const { return serial_; }

  // Every collider that is enabled and active right now, in no particular order. The list
  // changes as colliders are enabled, disabled or destroyed: copy it before calling out.
  static const std::vector<Collider*>& active();

 private:
  uint64_t serial_;
  bool listed_ = false;
};

// ---- Collider2D ----------------------------------------------------------------------------

// A flat shape in the object's local x/y plane. Queries project it onto the world x/y plane
// through the object's world matrix, so rotation, non-uniform scale and parents all apply; its
// depth is the world z of the object's position.
class Collider2D : public Collider {
 public:
  Vec2 offset;  // local units, added to the shape

  // True if the world point (x, y) lies inside or on the edge of the shape.
  bool overlap_point(Vec2 world) const;
  // First crossing of the world ray origin + direction * t, 0 <= t <= max_t, with the shape:
  // t (0 when the origin is inside) or a negative value for none.
  float ray_fraction(Vec2 origin, Vec2 direction, float max_t) const;
  // World z used to order overlapping colliders: smaller is nearer the viewer.
  float depth() const;

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;
  // The shape in local units (offset not applied), counter-clockwise or clockwise.
  virtual bool contains_local(Vec2 p) const = 0;
  // Local-space version of ray_fraction (direction not normalised).
  virtual float ray_local(Vec2 origin, Vec2 direction, float max_t) const = 0;
};

// ---- BoxCollider2D -------------------------------------------------------------------------

// Axis-aligned rectangle in local units centred on `offset`. A zero or negative size along an
// axis covers nothing (a switched-off touch area often sets its size to 0).
class BoxCollider2D : public Cloneable<BoxCollider2D, Collider2D> {
 public:
  Vec2 size{1, 1};

 protected:
  bool contains_local(Vec2 p) const override;
  float ray_local(Vec2 origin, Vec2 direction, float max_t) const override;
};

// ---- PolygonCollider2D ---------------------------------------------------------------------

// A simple polygon in local units (either winding; even-odd rule). Fewer than three points
// cover nothing.
class PolygonCollider2D : public Cloneable<PolygonCollider2D, Collider2D> {
 public:
  std::vector<Vec2> points;

  // Adds a polygon collider shaped like the alpha outline of the sprite that the object's
  // SpriteRenderer shows, in the sprite's units ((pixel - pivot pixel) / pixels per unit, y up)
  // so that it lies exactly over the drawn sprite. Usable at run time. The object owns the
  // collider; the pointer stays valid while the object lives. Without a sprite renderer showing
  // a sprite with pixels the collider is still added, with no points, and the reason is logged.
  static PolygonCollider2D* add_traced(GameObject& object, const OutlineOptions& options = {});

  // Replaces the points with the outline of `sprite`. Returns false (points cleared) when the
  // sprite has no texture or no solid pixel.
  bool trace(const Sprite& sprite, const OutlineOptions& options = {});

 protected:
  bool contains_local(Vec2 p) const override;
  float ray_local(Vec2 origin, Vec2 direction, float max_t) const override;
};

// ---- BoxPressArea3D ------------------------------------------------------------------------

// A box in the object's local space that receives presses along the camera's view ray. It is
// never seen by 2D point queries.
class BoxPressArea3D : public Cloneable<BoxPressArea3D, Collider> {
 public:
  Vec3 size{1, 1, 1};
  Vec3 center;

  // Where the world ray origin + direction * t, min_t <= t <= max_t, first meets the box: that t,
  // or a negative value for a miss (a ray starting inside the box gives min_t).
  float ray_enter(Vec3 origin, Vec3 direction, float min_t = 0, float max_t = INFINITY) const;
};

}  // namespace eng
