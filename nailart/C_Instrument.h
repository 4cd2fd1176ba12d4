// The lacquer step's four instruments (brush, pattern roller, spray can, sponge eraser) and the
// controls around them: choosing an instrument makes it bob in place and switches the painting
// controller to its tool with the colour and glitter its colour button shows; colour buttons show
// the brush's and the spray's colour and glitter; swatches take their palette colour; ornament
// buttons pass their stencil on. Leans on C_Draw, the shared palette and the UI images.
#pragma once
#include <array>
#include <functional>

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/ports.h"

class C_Draw;

// One instrument colour button: its images take the current colour, its highlight shows plain or
// glitter. The second image and highlight are optional.
class C_ButtonPanelBrush : public eng::Component {
 public:
  eng::Ref<eng::ui::Image> mi_image_0, mi_image_1;
  eng::Ref<eng::ui::Image> mi_blesk_0, mi_blesk_1;
  std::array<eng::SpritePtr, 2> ms_blesk_0, ms_blesk_1;  // 0 plain, 1 glitter
  bool m_star = false;
  eng::Color m_usedColor = eng::Color::white();

  // Shows the current colour and the glitter state `_activ`, and keeps them as the button's own.
  void f_Color(bool _activ);
};

class C_Instrument : public eng::Component, public InstrumentPort {
 public:
  enum Id { kBrush = 0, kPattern = 1, kSpray = 2, kEraser = 3 };
  // Local y of each instrument at rest, in reference pixels.
  static constexpr std::array<float, 4> kRest = {19.f, -5.6f, -15.1f, -4.f};

  std::array<eng::Ref<eng::ui::RectTransform>, 4> mt_transform;  // the instruments' pictures (scene)
  std::array<eng::Ref<C_ButtonPanelBrush>, 2> c_buttonPanelBrush;  // 0 the brush's, 1 the spray's
  eng::Curve ac_muveBrush;  // the bob over 0..1; key 0 is rewritten to the rest height (scene)
  int32_t m_idInstrument = -1;
  eng::Ref<C_Draw> c_draw;  // (scene)
  // What else goes back when the instruments do (the scene puts the pattern stamps away).
  std::function<void()> on_restart;

  static inline eng::Ref<C_Instrument> mc_this;

  // Registers the instance, puts the instruments back, selects palette colour 0 and shows it,
  // plain, on both colour buttons. When a finger is activated and when it is back on the hand.
  void f_IntiPos() override;
  // Stops the bob, forgets the choice, every instrument at rest.
  void f_RestartPos() override;
  // Choosing the instrument already chosen changes nothing.
  void f_ActivInstrument(int _id);
  // After a colour control chose the current colour: the chosen brush's or spray's colour button
  // follows; other instruments change no button.
  void f_ChangeColor(bool _star);

  eng::Task IEMuveBrush();

 private:
  void set_rest_height(int id);
  void write_y(int id, float y);
};

// A palette swatch: tints the UI image on its own object.
class C_SetColorButton : public eng::Component, public SwatchPort {
 public:
  void f_SetColor(int _id) override;
};

// The ornament buttons' relay to the painting controller (stencil 44 clears a layer).
class C_Ornament : public eng::Component, public OrnamentPort {
 public:
  eng::Ref<C_Draw> c_draw;  // (scene)
  void f_SetOrnament(int _id) override;
  void f_SetOrnamentNext(int _id) override;
};
