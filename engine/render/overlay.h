// Screen overlays: components that draw over every world camera of the frame, in screen pixels
// rather than world units (the UI canvas is one). The renderer draws them after the cameras, in
// increasing overlay_order, through the same batches as the world's sprites.
#pragma once
#include "engine/core/object.h"
#include "engine/render/renderable.h"

namespace eng {

class ScreenOverlay : public Component {
 public:
  // Overlays draw in increasing order; equal orders draw in creation order.
  virtual int overlay_order() const { return 0; }

  // Adds this frame's geometry in pixels of the width x height frame, origin at the bottom-left,
  // y up (the coordinates of Input's touches). Items are drawn in the order they are added; their
  // sort keys are ignored. Called once per frame while active and enabled; must not change state.
  // Cameras that render into a render texture never show overlays.
  virtual void draw_overlay(DrawList& out, int width, int height) const = 0;
};

}  // namespace eng
