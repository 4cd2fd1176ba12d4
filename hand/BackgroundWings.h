// Mirrored copies of the workshop background to its left and right, so a screen wider than the
// picture (a tablet, landscape) is covered by the picture at its own size instead of a blown-up,
// blurry one. Each wing is flipped against its neighbour, so every seam joins an edge of the
// picture to its own mirror image. The wings follow the background renderer's sprite, whoever
// changes it.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

class BackgroundWings : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> source;               // the background's renderer (scene)
  std::vector<eng::Ref<eng::SpriteRenderer>> wings;   // its copies, outwards (scene)

  void update() override;
};
