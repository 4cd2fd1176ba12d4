// The hand's skin colour: a small authored palette chosen from the skin panel, or the chosen
// character's own skin. Tints the hand sprite and copies the colour into the shared game state
// (mc_handColor), where the close-up finger reads it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

class C_HandColor : public eng::Component {
 public:
  std::vector<eng::Color> mc_handColor;                 // skin palette (scene); the panel offers 0..3
  eng::Ref<eng::SpriteRenderer> ms_handSpriteRenderer;  // none until f_Init
  static inline eng::Ref<C_HandColor> mc_this;

  // Registers the instance if none is live; takes the sprite renderer of its own object.
  void f_Init();
  // Tints the hand with palette entry _id (0..3) and stores the same colour in the shared state.
  void f_ChoiseColorHand(int32_t _id);
  // The character's skin: tints the hand and stores it in the shared state. Before f_Init it does
  // nothing at all (the character may be chosen before the hand is initialised).
  void SetCustomHandSkinColor(eng::Color skinColor);
};
