// Fits the menu's art to the screen when the scene loads (in awake, before any controller's
// f_Init) and again whenever the screen changes size: the background fills the view, the hand
// picture spans the width of the screen's short side at the bottom right (all of a portrait
// screen) keeping the texture's proportions, the brush tip lands on the painted nail and the frame
// spans 92 % of the width. Leans on the main camera's orthographic size and aspect.
#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

class AdjustMenuBackgroundToScreen : public eng::Component {
 public:
  eng::Ref<eng::Camera> camera;  // none: the main camera
  eng::Ref<eng::SpriteRenderer> background;
  eng::Ref<eng::GameObject> brush;  // its pivot is the brush tip
  // Where the brush tip goes, as a fraction of the hand picture's width and height from its
  // bottom-left corner.
  eng::Vec2 brushNailNormalizedPostionOnBackground;
  float brushHeightInWorldUnits = 0;  // lifts the tip above that point
  eng::Ref<eng::SpriteRenderer> hand;  // pivot at its bottom-right corner
  eng::Ref<eng::SpriteRenderer> frame;

  void awake() override { Adjust(); }
  void on_screen_resize() override { Adjust(); }
  void Adjust();
};
