// Animation clips: keyed curves bound to transform properties (local position x/y/z, local scale
// x/y, rotation about the view axis) of an object or one of its descendants. A clip is authored
// data; the Animator (animator.h) plays it. Leans on engine/core Curve and Transform.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/object.h"

namespace eng {

enum class AnimProperty {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalScaleX,
  LocalScaleY,
  RotationZDegrees,  // the whole local rotation becomes a turn of this many degrees about z
};

// One curve of a clip. Curve time is seconds from the clip's start.
struct ClipCurve {
  std::string path;  // descendant by names, "Arm/Hand"; empty: the animated object itself
  AnimProperty property = AnimProperty::LocalPositionX;
  Curve curve;
};

struct AnimationClip {
  std::string name;
  bool loop = false;  // false: the clip ends on its last pose
  std::vector<ClipCurve> curves;

  // Seconds: the latest key time of any curve (0 for a clip of constant values).
  float length() const;
  // Writes the value of every curve at `seconds` (wrapped into the clip when it loops, clamped
  // to the last key otherwise) to its property under `root`. Curves whose path names no object
  // are skipped; a missing path is logged once per clip and path.
  void sample(Transform& root, float seconds) const;
  // Adds a curve on the object itself and returns *this, for authoring in one expression.
  AnimationClip& add(AnimProperty property, Curve curve, std::string path = {});
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// Writes `value` to one property of `t`.
void apply_property(Transform& t, AnimProperty property, float value);

}  // namespace eng
