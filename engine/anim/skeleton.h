// A posed skeleton: one instance of SkeletonData with the present local values of its bones, the
// tint and attachment of its slots, and the bones' transforms in skeleton space. An animation is
// applied over the setup pose at a time; the world transforms follow in one pass, parents first.
// Leans on skeleton_data.h; draws into the renderer's DrawList.
#pragma once
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/math.h"
#include "engine/render/renderable.h"

namespace eng {

// A 2D affine map: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }
  // The x/y part of a 4x4 matrix (what a transform does to points of its z = 0 plane).
  static Affine2D from(const Mat4& m) { return {m.m[0], m.m[4], m.m[1], m.m[5], m.m[12], m.m[13]}; }
};

class Skeleton {
 public:
  struct Bone {
    float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;  // local, as in BoneData
    Affine2D world;  // bone space to skeleton space, after update_world()
  };
  struct Slot {
    Color color;
    int attachment = -1;
  };

  // In its setup pose with world transforms computed. `data` must not be none.
  explicit Skeleton(SkeletonDataPtr data);

  const SkeletonData& data() const { return *data_; }
  const SkeletonDataPtr& data_ptr() const { return data_; }
  const std::vector<Bone>& bones() const { return bones_; }
  const std::vector<Slot>& slots() const { return slots_; }
  const Bone* find_bone(std::string_view name) const;
  const Slot* find_slot(std::string_view name) const;

  // Every bone and slot back to the setup pose (world transforms are not recomputed).
  void setup_pose();
  // Writes the animation's values at `time` (seconds, not wrapped) over the present pose.
  void apply(const SkeletonAnimationData& animation, float time);
  // Bone transforms in skeleton space from the local values, parents first.
  void update_world();

  // Adds one item on the atlas with a quad for every slot that shows an attachment, in draw
  // order, through `object` (skeleton space to world space), its colour multiplied by `tint`.
  // Nothing is added when no slot shows anything.
  void draw(DrawList& out, Texture* atlas, const Mat4& object, Color tint, int sorting_layer, int order) const;

 private:
  SkeletonDataPtr data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
};

}  // namespace eng
