// Colliders: the list of live colliders, local-space shape tests, the 2D projection of an
// object's world matrix, and polygons traced from sprites.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace eng {
namespace {

// Answers point and ray queries by carrying the query into an object's local space and testing it
// against the untransformed shape. For 2D shapes, overlap_point and ray_fraction invert the
// projected matrix, subtract the offset and hand over to contains_local or ray_local; the 3D press
// area uses the full matrix. Ray queries return t, in multiples of the direction passed in, or -1
// for a miss. Enabling and disabling keep up one process-wide list, which has no lock, so its use
// must stay on one thread.
uint64_t g_next_serial = 1;

std::vector<Collider*>& live_list() {
  static std::vector<Collider*> list;
  return list;
}

// The object's local x/y plane projected onto world x/y: world = A * local + t.
struct Affine2 {
  float a, b, c, d;  // [a c; b d]
  Vec2 t;
  // Fails when the plane is seen edge-on or scaled to nothing; the negated comparison also catches
  // a NaN determinant. With scale 2 and t.x = 3, inv.a is 0.5 and inv.t.x is -1.5, so world x 5
  // maps to local 1. `inv` must not be this object, as its fields are written while a to d are
  // still being read.
  bool invert(Affine2& inv) const {
    const float det = a * d - c * b;
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float r = 1.f / det;
    inv.a = d * r;
    inv.b = -b * r;
    inv.c = -c * r;
    inv.d = a * r;
    inv.t = {-(inv.a * t.x + inv.c * t.y), -(inv.b * t.x + inv.d * t.y)};
    return true;
  }
  Vec2 point(Vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
  // Directions skip the translation and are not normalised, so a t found in local space holds in
  // world space too.
  Vec2 vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
};

Affine2 plane_of(const Transform& tr) {
  const Mat4 m = tr.world_matrix();
  return {m.m[0], m.m[1], m.m[4], m.m[5], {m.m[12], m.m[13]}};
}

// Slab test of the ray o + d * t, 0 <= t <= max_t, against [lo, hi] on one axis; narrows
// [t0, t1] and returns false on a miss.
bool clip_slab(float o, float d, float lo, float hi, float& t0, float& t1) {
  // A ray parallel to the slab leaves the interval alone; dividing here could give 0/0 on a
  // boundary.
  if (d == 0) return o >= lo && o <= hi;
  // For o = -3, d = 2 and the slab [-1, 1], this gives a = 1, b = 2. A negative d yields them in
  // reverse, hence the swap.
  float a = (lo - o) / d, b = (hi - o) / d;
  if (a > b) std::swap(a, b);
  t0 = std::max(t0, a);
  t1 = std::min(t1, b);
  return t0 <= t1;
}

}  // namespace

// ---- Collider ----

Collider::Collider() : serial_(g_next_serial++) {}
Collider::Collider(const Collider& o) : Component(o), serial_(g_next_serial++) {}

Collider::~Collider() {
  // A collider destroyed while still listed would leave a dangling pointer in the list.
  if (listed_) on_disable();
}

void Collider::on_enable() {
  if (listed_) return;
  live_list().push_back(this);
  listed_ = true;
}

void Collider::on_disable() {
  if (!listed_) return;
  auto& list = live_list();
  auto it = std::find(list.begin(), list.end(), this);
  // The last entry fills the gap, so order is not kept: removing B from A, B, C, D leaves A, D, C.
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
  listed_ = false;
}

// This is the list itself, not a copy: enabling or disabling a collider while iterating over it
// can invalidate iterators.
const std::vector<Collider*>& Collider::active() { return live_list(); }

// ---- Collider2D ----

bool Collider2D::overlap_point(Vec2 world) const {
  Affine2 inv;
  if (!plane_of(transform()).invert(inv)) return false;
  return contains_local(inv.point(world) - offset);
}

float Collider2D::ray_fraction(Vec2 origin, Vec2 direction, float max_t) const {
  Affine2 inv;
  if (!plane_of(transform()).invert(inv)) return -1;
  return ray_local(inv.point(origin) - offset, inv.vector(direction), max_t);
}

float Collider2D::depth() const { return transform().position().z; }

// ---- BoxCollider2D ----

bool BoxCollider2D::contains_local(Vec2 p) const {
  if (!(size.x > 0 && size.y > 0)) return false;
  return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

float BoxCollider2D::ray_local(Vec2 o, Vec2 d, float max_t) const {
  if (!(size.x > 0 && size.y > 0)) return -1;
  // Starting at 0 means an origin inside the box returns 0, which is a hit; only a negative result
  // is a miss.
  float t0 = 0, t1 = max_t;
  const Vec2 h = size * 0.5f;
  if (!clip_slab(o.x, d.x, -h.x, h.x, t0, t1) || !clip_slab(o.y, d.y, -h.y, h.y, t0, t1)) return -1;
  return t0;
}

// ---- PolygonCollider2D ----

bool PolygonCollider2D::contains_local(Vec2 p) const {
  const size_t n = points.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = points[i], b = points[j];
    // Counts edges crossed to the right of p; an odd count means inside. Comparing with > on both
    // ends counts a shared vertex once and skips horizontal edges, so the division below cannot be
    // by zero.
    if ((a.y > p.y) != (b.y > p.y)) {
      const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

float PolygonCollider2D::ray_local(Vec2 o, Vec2 d, float max_t) const {
  if (points.size() < 3) return -1;
  if (contains_local(o)) return 0;
  float best = std::numeric_limits<float>::infinity();
  for (size_t i = 0, n = points.size(), j = n - 1; i < n; j = i++) {
    const Vec2 a = points[j], e = points[i] - points[j];
    // Solves o + d * t = a + e * s with cross products. From (-1, 1) along (1, 0) against the edge
    // (0, 0) to (0, 2): den = 2, t = 1, s = 0.5, a hit halfway up the edge.
    const float den = d.x * e.y - d.y * e.x;
    if (den == 0) continue;  // parallel: the neighbouring edges catch a grazing hit
    const Vec2 ao = a - o;
    const float t = (ao.x * e.y - ao.y * e.x) / den;
    const float s = (ao.x * d.y - ao.y * d.x) / den;
    if (t >= 0 && t <= max_t && s >= 0 && s <= 1) best = std::min(best, t);
  }
  return std::isfinite(best) ? best : -1;
}

bool PolygonCollider2D::trace(const Sprite& sprite, const OutlineOptions& options) {
  // Cleared first, so a failed trace leaves an empty polygon, which both tests above treat as a
  // miss.
  points.clear();
  if (!sprite.texture || sprite.ppu <= 0) return false;
  Image scratch;  // a drawn-only texture's pixels come back from its file for the trace
  const Outline outline = trace_outline(sprite.texture->read_pixels(scratch), sprite.rect, options);
  if (outline.points.empty()) return false;
  const RectI r = sprite.rect.clipped(sprite.texture->width(), sprite.texture->height());
  // The pivot is a fraction of the clipped rect. At 64 pixels wide, pivot 0.5 and ppu 32, an
  // outline x of 64 becomes (64 - 32) / 32 = 1 local unit.
  const Vec2 pivot_px{sprite.pivot.x * static_cast<float>(r.w), sprite.pivot.y * static_cast<float>(r.h)};
  points.reserve(outline.points.size());
  for (Vec2 p : outline.points) points.push_back((p - pivot_px) * (1.f / sprite.ppu));
  return true;
}

PolygonCollider2D* PolygonCollider2D::add_traced(GameObject& object, const OutlineOptions& options) {
  // Added before the sprite is checked, so callers get the component even when nothing could be
  // traced.
  auto* collider = object.add<PolygonCollider2D>();
  const SpriteRenderer* renderer = object.get<SpriteRenderer>();
  if (!renderer || !renderer->sprite) {
    log_once("polygon-no-sprite:" + object.name,
             "PolygonCollider2D: object '" + object.name + "' shows no sprite; its polygon is empty");
    return collider;
  }
  const Sprite& sprite = *renderer->sprite;
  if (!collider->trace(sprite, options)) {
    log_once("polygon-empty:" + object.name,
             "PolygonCollider2D: the sprite of '" + object.name + "' has no solid pixel; its polygon is empty");
    return collider;
  }
  // Follow what the renderer draws: a stretched size (nine-slice borders are not kept apart)
  // and mirroring about the pivot.
  const Vec2 natural = sprite.world_size(), drawn = renderer->world_size();
  // A sprite 2 units wide drawn at 3 and flipped gives kx = -1.5. The factors are baked into the
  // points once; later changes to the renderer are not followed.
  const float kx = (natural.x > 0 ? drawn.x / natural.x : 1.f) * (renderer->flip_x ? -1.f : 1.f);
  const float ky = (natural.y > 0 ? drawn.y / natural.y : 1.f) * (renderer->flip_y ? -1.f : 1.f);
  for (Vec2& p : collider->points) p = {p.x * kx, p.y * ky};
  // Mirroring on one axis reverses the winding, so the order is turned back; two flips cancel out.
  if (kx * ky < 0) std::reverse(collider->points.begin(), collider->points.end());
  return collider;
}

// ---- BoxPressArea3D ----

float BoxPressArea3D::ray_enter(Vec3 origin, Vec3 direction, float min_t, float max_t) const {
  const Mat4 m = transform().world_matrix();
  const Vec3 cx{m.m[0], m.m[1], m.m[2]}, cy{m.m[4], m.m[5], m.m[6]}, cz{m.m[8], m.m[9], m.m[10]};
  if (!(std::fabs(dot(cx, cross(cy, cz))) > 1e-12f)) return -1;  // scaled flat: nothing to press
  const Mat4 inv = m.inverse_affine();
  const Vec3 o = inv.transform_point(origin) - center;
  const Vec3 d = inv.transform_vector(direction);
  // Nothing behind the origin can hit. An origin inside the box returns this lower bound, which is
  // min_t when that is positive, not 0.
  float t0 = std::max(min_t, 0.f), t1 = max_t;
  const Vec3 h = size * 0.5f;
  // Taking absolute values lets a negative size act like a positive one, where BoxCollider2D
  // rejects it.
  if (!clip_slab(o.x, d.x, -std::fabs(h.x), std::fabs(h.x), t0, t1) ||
      !clip_slab(o.y, d.y, -std::fabs(h.y), std::fabs(h.y), t0, t1) ||
      !clip_slab(o.z, d.z, -std::fabs(h.z), std::fabs(h.z), t0, t1))
    return -1;
  return t0;
}

}  // namespace eng
