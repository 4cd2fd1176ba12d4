// The fade's colour once more over the screen overlays (the workshop's UI panels draw over every
// world camera, so the world's fade sprite alone would leave them showing through the black).
// Draws a full-screen quad in the fade renderer's colour, last of all overlays, while it is not
// transparent.
#pragma once
#include "engine/render/overlay.h"
#include "engine/render/sprite_renderer.h"

class FadeCover : public eng::Cloneable<FadeCover, eng::ScreenOverlay> {
 public:
  static constexpr int kOrder = 1000;  // above every canvas

  eng::Ref<eng::SpriteRenderer> source;  // the game manager's fade overlay (scene)

  int overlay_order() const override { return kOrder; }
  void draw_overlay(eng::DrawList& out, int width, int height) const override;
};
