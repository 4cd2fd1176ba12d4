// 2D queries: a linear pass over the live 2D colliders of the current world, ordered by ray
// distance, then depth, then creation.
#include "engine/physics/physics2d.h"

#include <algorithm>

#include "engine/core/world.h"

namespace eng::physics2d {
namespace {

struct Candidate {
  Collider2D* collider;
  float t;
  float depth;
};

// a before b: met earlier along the ray, then nearer the viewer, then created later.
bool before(const Candidate& a, const Candidate& b) {
  if (a.t != b.t) return a.t < b.t;
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.collider->serial() > b.collider->serial();
}

template <class Fn>
void for_each_2d(uint32_t layer_mask, Fn&& fn) {
  World* w = World::current();
  if (!w) return;
  for (Collider* c : Collider::active()) {
    auto* c2 = dynamic_cast<Collider2D*>(c);
    if (!c2 || &c2->game_object().world() != w) continue;
    if (!layer_in_mask(c2->game_object().layer, layer_mask)) continue;
    fn(c2);
  }
}

Hit2D to_hit(const Candidate& c, Vec2 origin, Vec2 direction) {
  GameObject& go = c.collider->game_object();
  Hit2D h;
  h.object = &go;
  h.collider = c.collider;
  h.tag = go.tag;
  h.layer = go.layer;
  h.point = origin + direction * c.t;
  h.distance = (direction * c.t).length();
  return h;
}

}  // namespace

Hit2D raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask) {
  const float len = direction.length();
  const bool point_query = !(len > 0);
  // In units of the given direction, so the fraction survives the trip into local space.
  const float max_t = point_query ? 0.f : (distance >= 0 ? distance / len : 0.f);
  Candidate best{nullptr, 0, 0};
  for_each_2d(layer_mask, [&](Collider2D* c) {
    float t;
    if (point_query)
      t = c->overlap_point(origin) ? 0.f : -1.f;
    else
      t = c->ray_fraction(origin, direction, max_t);
    if (t < 0) return;
    Candidate cand{c, t, c->depth()};
    if (!best.collider || before(cand, best)) best = cand;
  });
  if (!best.collider) return {};
  return to_hit(best, origin, point_query ? Vec2{} : direction);
}

std::vector<Hit2D> overlap_point_all(Vec2 p, uint32_t layer_mask) {
  std::vector<Candidate> found;
  for_each_2d(layer_mask, [&](Collider2D* c) {
    if (c->overlap_point(p)) found.push_back({c, 0, c->depth()});
  });
  std::sort(found.begin(), found.end(), before);
  std::vector<Hit2D> out;
  out.reserve(found.size());
  for (const Candidate& c : found) out.push_back(to_hit(c, p, {}));
  return out;
}

}  // namespace eng::physics2d
