// Orthographic cameras: what part of the world they show, where they draw (the screen or a
// render texture), and conversions between screen pixels, viewport fractions and world units.
// The camera looks along +z from its transform: objects need a z greater than the camera's.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/render_texture.h"

namespace eng {

class Camera : public Cloneable<Camera> {
 public:
  float orthographic_size = 1;  // half the view height in world units; 1 shows 2 units of height
  Color clear_color{0.f, 0.f, 0.f, 1.f};
  bool clear = true;             // fill the target with clear_color before drawing
  uint32_t culling_mask = 0xFFFFFFFF;  // bit n: draw objects on layer n
  int depth = 0;                 // cameras render in increasing depth; higher draws over lower
  float near_clip = 0.3f;        // world units in front of the camera; nearer objects are not drawn
  float far_clip = 1000.f;
  std::shared_ptr<RenderTexture> target;  // none: the screen

  // Pixel width / height of the target (the screen when there is none).
  float aspect() const;
  int pixel_width() const;
  int pixel_height() const;
  // Visible size in world units: (2 * size * aspect, 2 * size).
  Vec2 view_size() const;

  // Screen: pixels of the target, origin bottom-left. Viewport: 0..1 across the target, origin
  // bottom-left. In both, z is the distance in front of the camera in world units.
  Vec3 screen_to_world(Vec3 screen) const;
  Vec3 world_to_screen(Vec3 world) const;
  Vec3 viewport_to_world(Vec3 viewport) const;
  Vec3 world_to_viewport(Vec3 world) const;
  // True if the layer bit is in culling_mask and z lies between near and far clip.
  bool sees(int layer, float world_z) const;

  // Renders once, now, into the target (the screen's frame when none). Needs a Renderer; without
  // one it only logs. Does not present.
  void render();

  // The active and enabled camera tagged "MainCamera" in the current world, or none.
  static Camera* main();

 private:
  Mat4 view_matrix() const;  // the camera's pose without scale
};

}  // namespace eng
