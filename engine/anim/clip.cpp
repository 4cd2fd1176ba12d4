// Clip sampling: wraps or clamps the clip time, evaluates every curve and writes it to the
// transform property it is bound to, finding descendants by their names. Leans on Curve and
// Transform of engine/core; a path that names no object is logged once.
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/log.h"

namespace eng {
namespace {

Transform* descendant(Transform& root, std::string_view path) {
  Transform* at = &root;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    Transform* next = nullptr;
    for (Transform* c : at->children())
      if (c->game_object().name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

}  // namespace

float AnimationClip::length() const {
  float len = 0;
  for (const ClipCurve& c : curves) len = std::max(len, c.curve.end_time());
  return len;
}

void AnimationClip::sample(Transform& root, float seconds) const {
  const float len = length();
  float t = seconds;
  if (loop && len > 0) {
    t = std::fmod(seconds, len);
    if (t < 0) t += len;
  } else {
    t = std::clamp(seconds, 0.f, len);
  }
  for (const ClipCurve& c : curves) {
    Transform* target = c.path.empty() ? &root : descendant(root, c.path);
    if (!target) {
      log_once("anim-path:" + name + ":" + c.path, "Animation clip " + name + ": no object at path " + c.path);
      continue;
    }
    apply_property(*target, c.property, c.curve.evaluate(t));
  }
}

AnimationClip& AnimationClip::add(AnimProperty property, Curve curve, std::string path) {
  curves.push_back({std::move(path), property, std::move(curve)});
  return *this;
}

void apply_property(Transform& t, AnimProperty property, float value) {
  switch (property) {
    case AnimProperty::LocalPositionX: t.local_position.x = value; break;
    case AnimProperty::LocalPositionY: t.local_position.y = value; break;
    case AnimProperty::LocalPositionZ: t.local_position.z = value; break;
    case AnimProperty::LocalScaleX: t.local_scale.x = value; break;
    case AnimProperty::LocalScaleY: t.local_scale.y = value; break;
    case AnimProperty::RotationZDegrees: t.local_rotation = Quat::about_z_degrees(value); break;
  }
}

}  // namespace eng
