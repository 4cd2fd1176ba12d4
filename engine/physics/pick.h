// Picking along a view ray: which collider, 2D or 3D, a press lands on. Used by the input module
// with the main camera's ray; leans on the collider list of collider.h.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace eng {

struct ViewRay {
  Vec3 origin;     // world point on the camera's plane
  Vec3 direction;  // towards the scene, any length but not zero
  // Only what lies between origin + direction * min_t and origin + direction * max_t counts
  // (a camera's near and far clip when direction is one unit long).
  float min_t = 0;
  float max_t = INFINITY;
};

struct PickHit {
  GameObject* object = nullptr;  // valid until the object is destroyed (end of a frame)
  Collider* collider = nullptr;
  float z = 0;                   // world z where the ray meets the collider
  explicit operator bool() const { return object != nullptr; }
};

// The enabled collider of the current world nearest the viewer along the ray, within its range: 2D colliders are met where the ray crosses the plane z = their object's world z, 3D
// press areas where the ray enters the box. Nearest is the first met along the ray, which for
// the main camera (looking along +z) is the smallest world z; ties go to the collider created
// last. Only objects whose layer is in `layer_mask` take part.
PickHit pick(const ViewRay& ray, uint32_t layer_mask = 0xFFFFFFFFu);

}  // namespace eng
