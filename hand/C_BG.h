// The background picture behind the hand on the workshop stage: a choice of authored sprites,
// one renderer. Initialised by the hand stage; the background panel picks the picture.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

class C_BG : public eng::Component {
 public:
  std::vector<eng::SpritePtr> ms_bgSprite;          // the backgrounds (scene); the panel offers 0..4
  eng::Ref<eng::SpriteRenderer> ms_bgSpriteRenderer;  // shows the chosen one (scene)
  static inline eng::Ref<C_BG> mc_this;

  // Registers the instance if none is live.
  void f_Init();
  // Shows background _idSprite (0..4, from the panel's own cycle; others are a programming error).
  void f_SetBG(int32_t _idSprite);
};
