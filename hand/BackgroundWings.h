// The workshop background's wings: one picture at each side of the background, for screens wider
// than 9:16 (a tablet, landscape). Each background has its own wing, the same surroundings without
// the background's focal element, made to join both of its edges unmirrored; the wings show the
// wing of whichever background the background's renderer shows, whoever changed it (C_BG keeps
// its contract: it sets that renderer's sprite). A wing the camera does not see is switched off,
// so its picture is never uploaded on screens the background covers alone.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

class BackgroundWings : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> source;               // the background's renderer (scene)
  std::vector<eng::SpritePtr> pictures;               // the backgrounds it may show (scene)
  std::vector<eng::SpritePtr> wing_pictures;          // pictures[i]'s wing, at the same index (scene)
  std::vector<eng::Ref<eng::SpriteRenderer>> wings;   // the wings' renderers, left and right (scene)
  eng::Ref<eng::Camera> camera;                       // none: the main camera

  // The wing of the picture the source shows; none when it shows none of `pictures`.
  eng::SpritePtr wing_for(const eng::SpritePtr& picture) const;
  void update() override;
};
