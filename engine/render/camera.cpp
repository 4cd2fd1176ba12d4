// Camera conversions (orthographic, pose without scale) and the lookup of the main camera.
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"

namespace eng {

int Camera::pixel_width() const { return target ? target->width() : Screen::width(); }
int Camera::pixel_height() const { return target ? target->height() : Screen::height(); }

// The height is raised to at least 1, so a target of zero height cannot cause a division by zero.
float Camera::aspect() const {
  return static_cast<float>(pixel_width()) / static_cast<float>(std::max(pixel_height(), 1));
}

Vec2 Camera::view_size() const { return {2.f * orthographic_size * aspect(), 2.f * orthographic_size}; }

// Maps camera space to world space; world_to_viewport inverts it. Scale is fixed at 1 so that a
// scaled transform does not change the visible area, which orthographic_size and aspect alone
// decide.
Mat4 Camera::view_matrix() const { return Mat4::trs(transform().position(), transform().rotation(), {1, 1, 1}); }

Vec3 Camera::viewport_to_world(Vec3 vp) const {
  const Vec2 half = view_size() * 0.5f;
  // Fractions 0..1 become -half..half around the camera: at size 5 on a 540 x 960 target, half is
  // (2.8125, 5), so x 0.75 gives 1.40625 units right of centre.
  return view_matrix().transform_point({(vp.x * 2.f - 1.f) * half.x, (vp.y * 2.f - 1.f) * half.y, vp.z});
}

Vec3 Camera::world_to_viewport(Vec3 world) const {
  // Both halves are divisors below, so orthographic_size must not be zero.
  const Vec2 half = view_size() * 0.5f;
  const Vec3 local = view_matrix().inverse_affine().transform_point(world);
  return {local.x / half.x * 0.5f + 0.5f, local.y / half.y * 0.5f + 0.5f, local.z};
}

Vec3 Camera::screen_to_world(Vec3 s) const {
  return viewport_to_world({s.x / static_cast<float>(pixel_width()), s.y / static_cast<float>(pixel_height()), s.z});
}

Vec3 Camera::world_to_screen(Vec3 world) const {
  const Vec3 v = world_to_viewport(world);
  return {v.x * static_cast<float>(pixel_width()), v.y * static_cast<float>(pixel_height()), v.z};
}

bool Camera::sees(int layer, float world_z) const {
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
  // more is undefined.
  if (layer < 0 || layer > 31 || !(culling_mask & (1u << layer))) return false;
  // Depth is measured along world z, ignoring the camera's rotation; both clip limits are
  // inclusive.
  const float d = world_z - transform().position().z;
  return d >= near_clip && d <= far_clip;
}

void Camera::render() {
  Renderer* r = Renderer::current();
  if (!r) {
    log_once("camera-render-no-renderer", "Camera::render: no renderer exists; nothing drawn");
    return;
  }
  r->render_camera(*this);
}

Camera* Camera::main() {
  World* w = World::current();
  if (!w) return nullptr;
  // With several matches, the first in find_components order wins; depth is not considered.
  for (Camera* c : w->find_components<Camera>())
    if (c->game_object().tag == "MainCamera" && c->is_active_and_enabled()) return c;
  return nullptr;
}

}  // namespace eng
