// The nail shape shown on the five fingers of the hand, and each nail's lacquer layer switch.
// Every nail is three stacked renderers (bare nail, lacquer, glare) whose sprites come from the
// nail sprite library for the shape in force (m_idNail of the shared state).
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

class C_NailForm : public eng::Component {
 public:
  std::array<eng::Ref<eng::SpriteRenderer>, 5> ms_fingerColor;  // per finger: the lacquer the player paints
  std::array<eng::Ref<eng::SpriteRenderer>, 5> ms_fingerNail;   // per finger: the nail shape
  std::array<eng::Ref<eng::SpriteRenderer>, 5> ms_fingerGlare;  // per finger: the glare over the nail
  static inline eng::Ref<C_NailForm> mc_this;

  // Registers the instance if none is live; hides all five lacquer layers.
  void f_Init();
  // Shows or hides the lacquer layer of finger _idNail (0..4).
  void f_ActivNail(int32_t _idNail, bool _activ);
  // After the shape panel stored a new m_idNail: stops the finger buttons and gives all fifteen
  // renderers the new shape's sprites. The lacquer switches are left as they are.
  void f_ChoiseNail();
};
