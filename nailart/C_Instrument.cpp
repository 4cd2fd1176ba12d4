// Instruments, instrument colour buttons, swatches and the ornament relay.
#include "nailart/C_Instrument.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "nailart/C_Draw.h"
#include "shell/C_Variable.h"

// The button's own colour is read back from its first image, so without that image m_usedColor
// keeps its earlier value. C_Instrument later copies m_usedColor into the shared state when the
// brush or spray is chosen.
void C_ButtonPanelBrush::f_Color(bool _activ) {
  const eng::Color c = game_state()._usedColor;
  if (eng::ui::Image* i = mi_image_0.get()) i->color = c;
  if (eng::ui::Image* i = mi_image_1.get()) i->color = c;
  if (eng::ui::Image* i = mi_image_0.get()) m_usedColor = i->color;
  m_star = _activ;
  const size_t look = _activ ? 1 : 0;
  if (eng::ui::Image* b = mi_blesk_0.get()) b->sprite = ms_blesk_0[look];
  if (eng::ui::Image* b = mi_blesk_1.get()) b->sprite = ms_blesk_1[look];
}

// `id` must be 0 to 3, since it indexes the array unchecked; -1, which means no instrument, must
// not get here.
void C_Instrument::write_y(int id, float y) {
  if (eng::ui::RectTransform* r = mt_transform[static_cast<size_t>(id)].get()) r->position.y = y;
}

void C_Instrument::set_rest_height(int id) { write_y(id, kRest[static_cast<size_t>(id)]); }

void C_Instrument::f_IntiPos() {
  if (!mc_this) mc_this = this;
  f_RestartPos();
  // Colour 0 has to be selected before the loop, because each button copies the shared current
  // colour.
  game_state().f_Color(0);
  for (auto& b : c_buttonPanelBrush)
    if (C_ButtonPanelBrush* button = b.get()) button->f_Color(false);
}

void C_Instrument::f_RestartPos() {
  // The bob is stopped before the heights are written, otherwise it could move its instrument off
  // the rest height again.
  stop_task("IEMuveBrush");
  m_idInstrument = -1;
  for (int id = 0; id < 4; ++id) set_rest_height(id);
  if (on_restart) on_restart();
}

void C_Instrument::f_ActivInstrument(int _id) {
  if (_id == m_idInstrument) return;
  // This resets m_idInstrument to -1, so the new id is stored after it and before IEMuveBrush
  // reads it.
  f_RestartPos();
  m_idInstrument = _id;
  C_Draw* draw = c_draw.get();
  // The brush and the spray paint with what their colour button shows.
  auto take_button = [&](size_t b) {
    if (C_ButtonPanelBrush* button = c_buttonPanelBrush[b].get()) {
      // The shared colour is set first because f_ChangeColor sends whatever is current to the
      // canvas.
      game_state()._usedColor = button->m_usedColor;
      if (draw) draw->f_ChangeColor(button->m_star);
    }
  };
  switch (_id) {
    case kBrush:
      take_button(0);
      if (draw) draw->f_Mask(false);
      break;
    case kPattern:
      if (draw) {
        draw->f_Mask(false);
        draw->f_SetObstract(0);
      }
      break;
    case kSpray:
      take_button(1);
      if (draw) draw->f_Mask(true);
      break;
    default:
      break;
  }
  float rest = kRest[static_cast<size_t>(_id)];
  if (eng::ui::RectTransform* r = mt_transform[static_cast<size_t>(_id)].get()) rest = r->position.y;
  // The first key takes the instrument's rest height so that the bob starts without a jump: the
  // spray's curve begins at -15.1. The other keys stay as the scene set them.
  ac_muveBrush.move_key(0, {0, rest, 0, 0});
  start_task("IEMuveBrush", IEMuveBrush());
}

// Does nothing when the pattern roller, the eraser or no instrument is chosen.
void C_Instrument::f_ChangeColor(bool _star) {
  if (m_idInstrument == kBrush) {
    if (C_ButtonPanelBrush* b = c_buttonPanelBrush[0].get()) b->f_Color(_star);
  } else if (m_idInstrument == kSpray) {
    if (C_ButtonPanelBrush* b = c_buttonPanelBrush[1].get()) b->f_Color(_star);
  }
}

// Up for a second and down for a second, again and again, until f_RestartPos stops it. Each half
// writes its first step in the frame it begins.
eng::Task C_Instrument::IEMuveBrush() {
  const eng::Time& time = game_object().world().time();
  // The id is copied once, so the endless loop goes on writing to the instrument it was started
  // for.
  const int id = m_idInstrument;
  for (;;) {
    for (int half = 0; half < 2; ++half) {  // up, then down
      eng::Ramp t(half == 0 ? 0.f : 1.f, half == 0 ? 1.f : 0.f, 1, eng::End::Reached);
      t.advance(time.delta);
      do {
        write_y(id, ac_muveBrush.evaluate(t.value()));
        co_await eng::next_frame();
      } while (t.step(time.delta));
    }
  }
}

void C_SetColorButton::f_SetColor(int _id) {
  // Without an image the palette is not read at all. A negative id becomes a huge index in the
  // cast, which at() rejects.
  if (eng::ui::Image* image = game_object().get<eng::ui::Image>()) image->color = game_state()._color.at(static_cast<size_t>(_id));
}

void C_Ornament::f_SetOrnament(int _id) {
  // C_Draw plays the click and switches to ornament mode, so the relay holds no state of its own.
  if (C_Draw* d = c_draw.get()) d->f_SetOrnament(_id);
}

void C_Ornament::f_SetOrnamentNext(int _id) {
  if (C_Draw* d = c_draw.get()) d->f_SetOrnamentNext(_id);
}
