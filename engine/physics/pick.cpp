// Picking: meets the view ray with every live collider of the current world and keeps the
// nearest along the ray.
#include "engine/physics/pick.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics2d.h"

namespace eng {

PickHit pick(const ViewRay& ray, uint32_t layer_mask) {
  PickHit best;
  float best_t = 0;
  uint64_t best_serial = 0;
  World* w = World::current();
  if (!w) return best;
  for (Collider* c : Collider::active()) {
    GameObject& go = c->game_object();
    if (&go.world() != w || !physics2d::layer_in_mask(go.layer, layer_mask)) continue;
    float t = -1;
    if (auto* c2 = dynamic_cast<Collider2D*>(c)) {
      if (ray.direction.z == 0) continue;  // a view ray along the plane never crosses it
      t = (c2->depth() - ray.origin.z) / ray.direction.z;
      if (!(t >= ray.min_t && t <= ray.max_t) || !c2->overlap_point((ray.origin + ray.direction * t).xy()))
        continue;
    } else if (auto* box = dynamic_cast<BoxPressArea3D*>(c)) {
      t = box->ray_enter(ray.origin, ray.direction, ray.min_t, ray.max_t);
      if (t < 0) continue;
    } else {
      continue;
    }
    if (!best || t < best_t || (t == best_t && c->serial() > best_serial)) {
      best.object = &go;
      best.collider = c;
      best.z = ray.origin.z + ray.direction.z * t;
      best_t = t;
      best_serial = c->serial();
    }
  }
  return best;
}

}  // namespace eng
