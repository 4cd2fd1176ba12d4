// The posed skeleton: setup pose, applying timelines, world transforms, drawing.
#include "engine/anim/skeleton.h"

#include <cmath>

namespace eng {

namespace {
// Bone rotations are stored in degrees while std::cos and std::sin take radians; 90 degrees
// becomes about 1.5708.
constexpr float kDegToRad = 3.14159265358979f / 180.f;
// Clamping comes first because a tinted colour can leave 0..1, and a value such as 1.2 would give
// 306, which does not fit a byte. Rounding is to nearest: 0.5 gives 127.5 and so 128.
uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }
}  // namespace

// The pose arrays get the same lengths as the data's lists, so one index serves both sides
// everywhere below. Local values must be set before update_world(), which derives the world
// transforms from them.
Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
  bones_.resize(data_->bones.size());
  slots_.resize(data_->slots.size());
  setup_pose();
  update_world();
}

// The name is looked up in the shared data and the index reused on the pose. No later method
// resizes bones_, so the pointer stays usable while the pose under it changes.
const Skeleton::Bone* Skeleton::find_bone(std::string_view name) const {
  const int i = data_->bone_index(name);
  return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

const Skeleton::Slot* Skeleton::find_slot(std::string_view name) const {
  const int i = data_->slot_index(name);
  return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

void Skeleton::setup_pose() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& b = data_->bones[i];
    Bone& p = bones_[i];
    p.x = b.x;
    p.y = b.y;
    p.rotation = b.rotation;
    p.scale_x = b.scale_x;
    p.scale_y = b.scale_y;
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].color = data_->slots[i].color;
    slots_[i].attachment = data_->slots[i].attachment;
  }
}

// Key values are absolute and replace what is there; they are not offsets from the setup pose.
// Channels without a timeline keep their present value, so a caller that wants a clean pose calls
// setup_pose() first, and update_world() afterwards to see the result in the bones' transforms.
void Skeleton::apply(const SkeletonAnimationData& animation, float time) {
  float v[4];
  for (const Timeline& tl : animation.timelines) {
    const auto target = static_cast<size_t>(tl.target);
    switch (tl.kind) {
      case TimelineKind::Rotate:
        // evaluate() writes nothing without keys, so going on would copy an uninitialised v into
        // the bone. The other numeric kinds have the same guard.
        if (tl.keys.empty()) break;
        tl.evaluate(time, v);
        bones_[target].rotation = v[0];
        break;
      case TimelineKind::Translate:
        if (tl.keys.empty()) break;
        tl.evaluate(time, v);
        bones_[target].x = v[0];
        bones_[target].y = v[1];
        break;
      case TimelineKind::Scale:
        if (tl.keys.empty()) break;
        tl.evaluate(time, v);
        bones_[target].scale_x = v[0];
        bones_[target].scale_y = v[1];
        break;
      case TimelineKind::Color:
        if (tl.keys.empty()) break;
        tl.evaluate(time, v);
        slots_[target].color = {v[0], v[1], v[2], v[3]};
        break;
      case TimelineKind::Attachment:
        if (tl.attachment_keys.empty()) break;
        slots_[target].attachment = tl.attachment_at(time);
        break;
    }
  }
}

void Skeleton::update_world() {
  // One forward pass is enough because the reader only accepts a parent declared earlier: its
  // world transform is already up to date when a child multiplies by it.
  for (size_t i = 0; i < bones_.size(); ++i) {
    Bone& p = bones_[i];
    const float r = p.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    // Scale acts first along the bone's own axes, then the turn, then the offset. With rotation 90
    // and scale_x 2, the point (1, 0) lands at (x, y + 2).
    const Affine2D local{cs * p.scale_x, -sn * p.scale_y, sn * p.scale_x, cs * p.scale_y, p.x, p.y};
    const int parent = data_->bones[i].parent;
    p.world = parent < 0 ? local : bones_[static_cast<size_t>(parent)].world * local;
  }
}

void Skeleton::draw(DrawList& out, Texture* atlas, const Mat4& object, Color tint, int sorting_layer,
                    int order) const {
  // The sizes are divisors for the texture coordinates below, so an atlas without a size draws
  // nothing.
  if (!atlas || atlas->width() <= 0 || atlas->height() <= 0) return;
  const Affine2D to_world = Affine2D::from(object);
  // The 2D map drops z, so the object's z translation is passed on as the depth of the whole item.
  const float z = object.m[14];
  const float iw = 1.f / static_cast<float>(atlas->width()), ih = 1.f / static_cast<float>(atlas->height());
  bool begun = false;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    // Both tests come before begin(), so a skeleton whose slots are all hidden or fully
    // transparent adds no empty item.
    if (s.attachment < 0) continue;
    const Color c = s.color * tint;
    if (c.a <= 0) continue;
    const AttachmentData& at = data_->attachments[static_cast<size_t>(s.attachment)];
    // One item for the whole skeleton: its slots share the atlas and keep their order.
    if (!begun) {
      out.begin(atlas, sorting_layer, order, z);
      begun = true;
    }
    const Affine2D m = to_world * bones_[static_cast<size_t>(data_->slots[i].bone)].world;
    const float u0 = static_cast<float>(at.region.x) * iw, u1 = static_cast<float>(at.region.x + at.region.w) * iw;
    // Region rows count down from the top of the atlas while the corners start at the bottom-left,
    // so v0 is the region's lower edge. For y 0 and h 64 in an atlas 128 high, v0 is 0.5 and v1 is
    // 0.
    const float v0 = static_cast<float>(at.region.y + at.region.h) * ih, v1 = static_cast<float>(at.region.y) * ih;
    const uint8_t r = to_byte(c.r), g = to_byte(c.g), b = to_byte(c.b), a = to_byte(c.a);
    DrawVertex q[4];
    // Listed in the order of AttachmentData::corner: bottom-left, bottom-right, top-right,
    // top-left. Changing one order without the other would twist or mirror the picture.
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
      const Vec2 p = m.apply(at.corner[k]);
      q[k] = {p.x, p.y, us[k], vs[k], r, g, b, a};
    }
    out.quad(q[0], q[1], q[2], q[3]);
  }
}

}  // namespace eng
