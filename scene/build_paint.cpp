// Scene part: the painting tools bound to the panels that build_panels laid out. The lacquer
// card's four pictures become the instruments (brush, spray, pattern roller, eraser), the brush
// and the spray carry their colour chips, the three colour rows become swatches (plain, glitter,
// ornament), the pattern row chooses the roller's stamp and the ornament rows the stencils of the
// two layers. Leans on the painting controller and the ornament relay (build_fingers), the step
// controller's row switch, and the item names of build_panels ("<Kind>Item_<k>").
//
// How the lacquer step plays: a child picks an instrument; the brush and the spray raise the plain
// colour row, whose first item (a sparkle) swaps it for the glitter row and back; the roller raises
// its pattern stamps; the eraser lowers them all. Every swatch sets the current colour and hands it
// to the painting controller and the chosen instrument's chip.
#include <memory>
#include <string>

#include "art_layout.h"
#include "engine/core/log.h"
#include "engine/render/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "hand/C_MG_FingerController.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "nailart/C_Decor.h"
#include "nailart/C_Draw.h"
#include "nailart/C_Instrument.h"
#include "nailart/C_PanelCanvas.h"
#include "scene/scene.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {

// Instrument ids in the order the lacquer card shows their pictures.
constexpr int kInstrumentOfItem[4] = {C_Instrument::kBrush, C_Instrument::kSpray, C_Instrument::kPattern,
                                      C_Instrument::kEraser};
constexpr float kChip = 54;  // an instrument's colour chip, reference pixels

ui::Button* button_of(World& w, const std::string& name) {
  GameObject* go = w.find_by_name(name);
  return go ? go->get<ui::Button>() : nullptr;
}

ui::Image* picture_of(World& w, const std::string& name) {
  GameObject* go = w.find_by_name(name);
  GameObject* pic = go ? go->find_child("Picture") : nullptr;
  return pic ? pic->get<ui::Image>() : nullptr;
}

// The chip in the top-right corner of an instrument's card: the colour it paints with, and its
// shine, plain or glitter.
C_ButtonPanelBrush* colour_chip(World& w, const std::string& item) {
  GameObject* it = w.find_by_name(item);
  if (!it) return nullptr;
  GameObject* chip = ui::create_rect("Chip", it,
                                     {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .position = {-12, -12},
                                      .size = {kChip, kChip}});
  auto* b = chip->add<C_ButtonPanelBrush>();
  b->mi_image_0 = chip->add<ui::Image>(ui::ImageDef{.sprite = Resources::sprite(art::kPanelDiscSprite)});
  GameObject* shine = ui::create_rect("Shine", chip, {.size = {kChip, kChip}});
  b->ms_blesk_0 = {Resources::sprite(art::kPanelChipPlainSprite), Resources::sprite(art::kPanelChipGlitterSprite)};
  b->mi_blesk_0 = shine->add<ui::Image>(ui::ImageDef{.sprite = b->ms_blesk_0[0]});
  return b;
}

// The sticker and the rhinestone template on the decoration stage, which the workflow shows for
// steps 10 and 11; the panels' items pick them. Their press areas are 3D boxes, so the landing
// test on the nail's 2D collider never meets them.
constexpr float kDecorDepth = -5.5f;  // in front of the close-up finger (z -5)
constexpr float kDecorPress = 0.26f;  // a fingertip-sized grip around the 0.225-unit picture

SpriteRenderer* decor_picture(GameObject* go) {
  auto* r = go->add<SpriteRenderer>();
  r->sorting_layer = sorting::kCloseUp;
  r->order = 10;  // over the nail's layers
  return r;
}

void build_decorations(SceneContext& ctx, C_MG_FingerController* fc, C_Draw* draw) {
  World& w = ctx.world;
  GameObject* stage = fc->mg_decor.get();
  if (!stage) return;
  auto* sound = w.find_component<C_SaundMananger>();
  auto* decor = w.create("Decor", stage)->add<C_Decor>();
  decor->c_saund = sound;
  fc->c_decor = decor;

  GameObject* sticker = w.create("Sticker", stage);
  sticker->transform.local_position = {0, -3, kDecorDepth};
  auto* nak = sticker->add<C_Nakleici>();
  nak->ms_spriteRenderer = decor_picture(sticker);
  sticker->add<BoxPressArea3D>()->size = {kDecorPress, kDecorPress, 0.1f};
  nak->c_draw = draw;
  nak->c_saund = sound;
  decor->mg_nakleici = nak;

  GameObject* gem = w.create("RhinestoneTemplate", stage);
  gem->set_active(false);
  decor_picture(gem);
  gem->add<BoxPressArea3D>()->size = {kDecorPress, kDecorPress, 0.1f};
  w.create("Ray", gem);
  auto* muve = gem->add<C_DecorMuve>();
  muve->c_fingers = fc;
  muve->c_saund = sound;
  decor->mg_decor = gem;

  const Ref<C_Decor> d = decor;
  for (int k = 0; k < art::kDecorCount; ++k) {
    if (ui::Button* b = button_of(w, "StickerItem_" + std::to_string(k)))
      b->on_tap = [d, id = (art::kDecorStickerFirst + k) % art::kDecorCount] {
        if (d) d->f_SetNakleici(id);
      };
    if (ui::Button* b = button_of(w, "RhinestoneItem_" + std::to_string(k)))
      b->on_tap = [d, id = (art::kDecorGemFirst + k) % art::kDecorCount] {
        if (d) d->f_SetDecor(id);
      };
  }
}

}  // namespace

void build_paint(SceneContext& ctx) {
  World& w = ctx.world;
  auto* draw = w.find_component<C_Draw>();
  auto* fc = w.find_component<C_MG_FingerController>();
  GameObject* lack = w.find_by_name("PanelLack");
  if (!draw || !fc || !lack) return;
  auto* ornament = w.find_component<C_Ornament>();
  const Ref<C_UIController> ui = ctx.ui;

  auto* inst = lack->add<C_Instrument>();
  inst->c_draw = draw;
  // Up about a third of a card and back, eased at both ends.
  inst->ac_muveBrush = Curve{{0, 0, 0, 0}, {1, 26, 0, 0}};
  inst->c_buttonPanelBrush = {colour_chip(w, "InstrumentItem_0"), colour_chip(w, "InstrumentItem_1")};
  fc->c_instrument = inst;
  if (ctx.ui) ctx.ui->c_instrument = inst;

  Ref<C_Draw> d = draw;
  Ref<C_Instrument> in = inst;
  // The pattern stamps stand above the lacquer card while the roller is chosen.
  struct Stamps {
    Ref<C_PanelCanvasAbstract> panel;
    bool shown = false;
  };
  auto stamps = std::make_shared<Stamps>();
  if (GameObject* p = w.find_by_name("PanelAbstract")) stamps->panel = p->get<C_PanelCanvasAbstract>();
  auto pattern_panel = [stamps](bool shown) {
    if (!stamps->panel || shown == stamps->shown) return;
    stamps->shown = shown;
    shown ? stamps->panel->f_ActivPanel() : stamps->panel->f_DiactivPanel();
  };
  inst->on_restart = [pattern_panel] { pattern_panel(false); };
  for (int item = 0; item < 4; ++item) {
    const int id = kInstrumentOfItem[item];
    if (ui::Image* pic = picture_of(w, "InstrumentItem_" + std::to_string(item)))
      inst->mt_transform[static_cast<size_t>(id)] = pic->game_object().get<ui::RectTransform>();
    if (ui::Button* b = button_of(w, "InstrumentItem_" + std::to_string(item)))
      b->on_tap = [d, in, ui, id, pattern_panel] {
        if (!d || !in || in->m_idInstrument == id) return;
        if (in->m_idInstrument == C_Instrument::kEraser) d->f_SetPaint();  // back from the eraser
        in->f_ActivInstrument(id);
        if (id == C_Instrument::kEraser) d->f_SetEraser();
        pattern_panel(id == C_Instrument::kPattern);
        if (!ui) return;
        if (id == C_Instrument::kBrush || id == C_Instrument::kSpray)
          ui->f_ActivPanelColor(0);
        else
          ui->f_DiactivPanelColor();
      };
  }

  build_decorations(ctx, fc, draw);

  // The pattern roller's stamps.
  for (int k = 0; k < art::kAbstractCount; ++k)
    if (ui::Button* b = button_of(w, "AbstractItem_" + std::to_string(k)))
      b->on_tap = [d, k] {
        if (d) d->f_SetObstract(k);
      };

  // Colour rows: 0 plain lacquer, 1 glitter lacquer, 2 the ornaments' colours. Item 0 of the two
  // lacquer rows swaps one for the other; the palette follows.
  const size_t colours = ctx.variable ? ctx.variable->_color.size() : 0;
  std::vector<Link<SwatchPort>>* rows[3] = {&fc->c_colorLack, &fc->c_colorLackStars, &fc->c_colorOrnament};
  for (int r = 0; r < 3; ++r) {
    rows[r]->clear();
    const bool glitter = r == 1;
    for (size_t i = 0; i < colours; ++i) {
      const std::string name = "Color" + std::to_string(r) + "_Item_" + std::to_string(i);
      ui::Image* pic = picture_of(w, name);
      if (pic) rows[r]->push_back(pic->game_object().add<C_SetColorButton>());
      if (ui::Button* b = button_of(w, name))
        b->on_tap = [d, in, i, glitter] {
          game_state().f_Color(static_cast<int>(i));
          if (d) d->f_ChangeColor(glitter);
          if (in) in->f_ChangeColor(glitter);
        };
    }
    if (r < 2)
      if (ui::Button* b = button_of(w, "Color" + std::to_string(r) + "_Swap"))
        b->on_tap = [ui, other = 1 - r] {
          if (ui) ui->f_ActivPanelColor(other);
        };
  }

  // The ornament stencils: the first layer takes the current colour and raises its colour row,
  // the second keeps the stencils' own colours.
  for (int k = 0; k < art::kOrnamentCount; ++k) {
    Ref<C_Ornament> o = ornament;
    if (ui::Button* b = button_of(w, "OrnamentItem_" + std::to_string(k)))
      b->on_tap = [o, ui, k] {
        if (o) o->f_SetOrnament(k);
        if (ui) ui->f_ActivPanelColor(2);
      };
    if (ui::Button* b = button_of(w, "OrnamentNextItem_" + std::to_string(k)))
      b->on_tap = [o, k] {
        if (o) o->f_SetOrnamentNext(k);
      };
  }
}
