// 2D point and ray queries over the 2D colliders of the current world (boxes and polygons;
// 3D press areas are never seen). Results name the object, its tag and its layer.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace eng {

struct Hit2D {
  GameObject* object = nullptr;      // valid until the object is destroyed (end of a frame)
  Collider2D* collider = nullptr;
  std::string tag;                   // the object's tag when the query ran
  int layer = 0;
  Vec2 point;                        // world point where the ray met the collider
  float distance = 0;                // world units along the ray from its origin (0: inside)
  explicit operator bool() const { return object != nullptr; }
};

namespace physics2d {

// Bit n of a layer mask selects layer n: 256 sees only layer 8.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline bool layer_in_mask(int layer, uint32_t mask) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

// The first 2D collider along the ray from `origin` (world units) in `direction`, up to
// `distance` world units. A zero direction is a point query: the collider containing the point,
// whatever the distance. Among colliders met at the same distance the one nearest the viewer
// wins (smallest world z), then the one created last. No hit: an empty Hit2D.
Hit2D raycast(Vec2 origin, Vec2 direction = {0, 0}, float distance = INFINITY,
              uint32_t layer_mask = kAllLayers);

// Every 2D collider containing the world point, nearest the viewer first (ties: created last
// first).
std::vector<Hit2D> overlap_point_all(Vec2 p, uint32_t layer_mask = kAllLayers);

}  // namespace physics2d
}  // namespace eng
