// Scene part: the tool panels of the workshop steps on one UI canvas, wired to the step
// controller. Each panel is a soft card across the bottom of the screen (it fits the width at
// every shape) that slides up from below; most hold a scrolling row of item cards, each with a
// picture of what it chooses. Leans on the hand appearance controllers (built by build_hand), the
// sound manager (build_buttons), found once here at build time, and the character presenter
// (build_character).
//
//   PanelCanvas                       eng::ui::Canvas, FadeCover (the fade over the panels)
//     PanelCharacter, PanelNail, PanelBackground, PanelHand, PanelRing     steps 0..4
//     PanelLack (+ PanelAbstract, PanelDrawing above it), ColorRow_0..2    steps 7, 8
//     PanelOrnament, PanelOrnamentNext, PanelSticker, PanelRhinestone     steps 8..11
//       CycleNail, CycleBackground, CycleSkin   the cycling buttons of steps 1, 2 and 3
//       List / Row / <Kind>Item_<k>   the scrolling row and its items, each Picture inside
//   PanelMuver (stage)                the tray on the down anchor, sunk when the photo is taken
//
// Binding an item: every item is an eng::ui::Button named "<Kind>Item_<k>"; its on_tap is the
// whole binding. Items whose feature is not in the game yet say so in the log once when tapped
// (see pending()); a feature that lands replaces their on_tap here.
#include <functional>
#include <string>
#include <vector>

#include "art_layout.h"
#include "engine/core/log.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_NailForm.h"
#include "hand/C_SelectMuve.h"
#include "nailart/C_MenyPanelButton.h"
#include "nailart/C_PanelCanvas.h"
#include "nailart/C_PanelCanvasColor.h"
#include "nailart/C_PanelMuver.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "shell/Character.h"
#include "shell/FadeCover.h"

using namespace eng;

namespace {

// Reference-pixel layout (the screen is 1280 high, y = 0 at its centre, -640 its bottom edge).
constexpr float kPanelHeight = 196;
constexpr float kPanelShown = -532;   // the card's centre: its bottom 10 px above the edge
constexpr float kPanelHidden = -800;  // wholly below the screen
constexpr float kSideMargin = 12;     // each side of the card
constexpr float kItem = 150;          // an item card, square
constexpr float kItemGap = 14;
constexpr float kPicture = 122;       // the picture inside an item card
constexpr float kCycleSize = 136;     // the cycling button, as the navigation buttons
constexpr float kRowHeight = 120;     // colour rows: shown at -450, so they stand above the lacquer panel
constexpr float kSwatch = 92;
constexpr float kLackHeight = 150;
constexpr float kLackShown = -560;

const Color kCardTint = Color::hex(0xFFF1F7);   // the panels' soft pink card
const Color kItemTint = Color::white();
const Color kStencilTint = Color::hex(0xB0649E);  // white stencils and stamps shown in plum-rose

// One picture layer of an item.
struct Layer {
  std::string sprite;
  Color tint = Color::white();
};

ui::Image* image(GameObject* go, const std::string& sprite, Color tint, bool sliced = false) {
  ui::ImageDef d;
  d.sprite = Resources::sprite(sprite);
  d.color = tint;
  d.sliced = sliced;
  d.preserve_aspect = !sliced;
  return go->add<ui::Image>(d);
}

// A tap on an item whose feature the game does not have yet: nothing happens, and the log says so
// once.
std::function<void()> pending(const std::string& feature) {
  return [feature] { log_once("pending item " + feature, "Panel item: " + feature + " are not in the game yet"); };
}

struct Built {
  GameObject* panel;
  ui::ScrollList* list = nullptr;
  std::vector<GameObject*> items;
};

struct PanelMaker {
  World& world;
  GameObject* canvas;

  // The card across the bottom, parked below the screen. It takes presses, so nothing on the
  // stage beneath it (the hand, a finger button) hears a press that lands on the card.
  GameObject* card(const std::string& name, float height, float y) {
    GameObject* p = ui::create_rect(name, canvas,
                                    {.anchor_min = {0, 0.5f}, .anchor_max = {1, 0.5f},
                                     .position = {0, y}, .size = {-2 * kSideMargin, height}});
    ui::Image* back = image(p, art::kPanelCardSprite, kCardTint, true);
    back->takes_presses = true;
    return p;
  }

  GameObject* item(GameObject* row, const std::string& name, int k, float size, const std::vector<Layer>& layers,
                   std::function<void()> on_tap) {
    GameObject* it = ui::create_rect(name, row,
                                     {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f}, .pivot = {0, 0.5f},
                                      .position = {kItemGap + static_cast<float>(k) * (size + kItemGap), 0},
                                      .size = {size, size}});
    image(it, art::kPanelCardSprite, kItemTint, true);
    it->add<ui::Button>(ui::ButtonDef{.on_tap = std::move(on_tap)});
    const float pic = size * kPicture / kItem;
    for (const Layer& l : layers) image(ui::create_rect("Picture", it, {.size = {pic, pic}}), l.sprite, l.tint);
    return it;
  }

  // A scrolling row of items inside `panel`, from `left` reference pixels after its left edge.
  Built list(GameObject* panel, const std::string& kind, const std::vector<std::vector<Layer>>& pictures,
             const std::vector<std::function<void()>>& taps, float left = 0, float size = kItem) {
    Built b{panel};
    const float inset = left + kItemGap;
    GameObject* view = ui::create_rect("List", panel,
                                       {.anchor_min = {0, 0.5f}, .anchor_max = {1, 0.5f},
                                        .position = {(inset - kItemGap) / 2, 0},
                                        .size = {-(inset + kItemGap), size + 16}});
    b.list = view->add<ui::ScrollList>();
    const float width = kItemGap + static_cast<float>(pictures.size()) * (size + kItemGap);
    GameObject* row = ui::create_rect("Row", view,
                                      {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f}, .pivot = {0, 0.5f},
                                       .size = {width, size + 8}});
    for (size_t k = 0; k < pictures.size(); ++k)
      b.items.push_back(item(row, kind + "Item_" + std::to_string(k), static_cast<int>(k), size, pictures[k], taps[k]));
    return b;
  }
};

template <class P>
P* slide_panel(GameObject* go, ui::ScrollList* list, C_SaundMananger* sound, float hidden, float shown) {
  P* p = go->add<P>();
  p->mt_trans = go->get<ui::RectTransform>();
  p->ms_scroll = list;
  p->c_sound = sound;
  // A little past the shown height at 70 % of the slide, then settling: a soft landing.
  const float over = shown + (shown - hidden) * 0.05f;
  p->ac_muve = Curve{{0, hidden, 0, 0}, {0.7f, over, 0, 0}, {1, shown, 0, 0}};
  return p;
}

// The cycling button at the panel's left end and the marker over the picked item. Item k picks
// option k through the button, so presses and picks share one count.
C_MenyPanelButton* cycling(GameObject* panel, const char* name, int32_t choice, const char* sprite,
                           SceneContext& ctx) {
  GameObject* go = ui::create_rect(name, panel,
                                   {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f},
                                    .position = {kItemGap + kCycleSize / 2, 0}, .size = {kCycleSize, kCycleSize}});
  image(go, sprite, Color::white());
  auto* b = go->add<C_MenyPanelButton>();
  b->_idButton = choice;
  b->c_sound = ctx.world.find_component<C_SaundMananger>();
  b->c_nailForm = ctx.world.find_component<C_NailForm>();
  b->c_bg = ctx.world.find_component<C_BG>();
  b->c_handColor = ctx.world.find_component<C_HandColor>();
  go->add<ui::Button>(ui::ButtonDef{.on_tap = [b = Ref<C_MenyPanelButton>(b)] {
    if (b) b->f_Click();
  }});
  return b;
}

std::function<void()> pick(C_MenyPanelButton* b, int k) {
  return [b = Ref<C_MenyPanelButton>(b), k] {
    if (b) b->f_Select(k);
  };
}

C_MenyPanelButton* cycle_nail(GameObject* p, SceneContext& ctx) {
  return cycling(p, "CycleNail", C_MenyPanelButton::kNailShape, art::kShapeButton, ctx);
}
C_MenyPanelButton* cycle_background(GameObject* p, SceneContext& ctx) {
  return cycling(p, "CycleBackground", C_MenyPanelButton::kBackground, art::kBackgroundButton, ctx);
}
C_MenyPanelButton* cycle_skin(GameObject* p, SceneContext& ctx) {
  return cycling(p, "CycleSkin", C_MenyPanelButton::kSkinColour, art::kSkinButton, ctx);
}

// The marker starts on item `first` and follows every option the button applies.
void marker(C_MenyPanelButton* b, const std::vector<GameObject*>& items, size_t first) {
  GameObject* go = ui::create_rect("Selected", items[first], {.size = {kItem + 18, kItem + 18}});
  image(go, art::kMarkerRingSprite, Color::white());
  auto* sel = go->add<C_SelectMuve>();
  sel->mt_trans = go->get<ui::RectTransform>();
  std::vector<Ref<ui::RectTransform>> places;
  for (GameObject* it : items) places.push_back(it->get<ui::RectTransform>());
  b->on_option = [sel = Ref<C_SelectMuve>(sel), places, offset = first](int32_t option) {
    const size_t k = offset + static_cast<size_t>(option);
    if (sel && k < places.size() && places[k]) sel->f_Muve(*places[k]);
  };
}

std::vector<Layer> one(const std::string& sprite, Color tint = Color::white()) { return {{sprite, tint}}; }

std::vector<std::vector<Layer>> pictures(const char* const* sprites, int n) {
  std::vector<std::vector<Layer>> out;
  for (int k = 0; k < n; ++k) out.push_back(one(sprites[k]));
  return out;
}

std::string indexed(const char* folder, const char* stem, int k) {
  return std::string("Sprite/") + folder + "/" + stem + "_" + std::to_string(k);
}

}  // namespace

void build_panels(SceneContext& ctx) {
  World& w = ctx.world;
  C_UIController* ui = ctx.ui;
  auto* sound = w.find_component<C_SaundMananger>();
  C_HandColor* skin = w.find_component<C_HandColor>();

  GameObject* canvas = w.create("PanelCanvas");
  canvas->add<ui::Canvas>();
  // The panels draw over the world, so the fade is drawn again over them.
  if (ctx.manager) canvas->add<FadeCover>()->source = ctx.manager->mh_spriteRenderer;
  PanelMaker m{w, canvas};
  const float left = kCycleSize + kItemGap;  // room for a cycling button

  // A set-up or sticker panel: a card with a scrolling row, shown and hidden as one of the family.
  auto decor = [&](const char* name, const char* kind, const std::vector<std::vector<Layer>>& pics,
                   const std::vector<std::function<void()>>& taps,
                   C_MenyPanelButton* (*with_cycle)(GameObject*, SceneContext&)) {
    GameObject* p = m.card(name, kPanelHeight, kPanelHidden);
    C_MenyPanelButton* cycle = with_cycle ? with_cycle(p, ctx) : nullptr;
    std::vector<std::function<void()>> all_taps = taps;
    if (cycle)
      for (size_t k = 0; k < all_taps.size(); ++k)
        if (!all_taps[k]) all_taps[k] = pick(cycle, static_cast<int>(k));
    Built b = m.list(p, kind, pics, all_taps, cycle ? left : 0);
    if (cycle) marker(cycle, b.items, 0);
    return slide_panel<C_PanelCanvasDecor>(p, b.list, sound, kPanelHidden, kPanelShown);
  };
  using Taps = std::vector<std::function<void()>>;

  // Step 0: the characters, each item showing that character's face (its gallery icon) and
  // choosing it by its index.
  const auto characters = pictures(art::kCharacterIcon, art::kCharacterCount);
  Taps choose;
  for (int k = 0; k < art::kCharacterCount; ++k)
    choose.push_back([c = Ref<Character>(ctx.character), k] {
      if (c) c->SwitchCharacterVariantTo(k);
    });
  C_PanelCanvasDecor* character = decor("PanelCharacter", "Character", characters, choose, nullptr);
  // Step 1: the nail shapes, each a lacquered nail of that shape; picked by the button or a tap.
  std::vector<std::vector<Layer>> shapes;
  for (int s = 0; s < art::kNailShapeCount; ++s)
    shapes.push_back({{indexed("Finger_2", "Nail", s)},
                      {indexed("Finger_2", "Color", s), Color::hex(0xFF77B0)},
                      {indexed("Finger_2", "Glare", s)}});
  C_PanelCanvasDecor* nail = decor("PanelNail", "Nail", shapes, Taps(shapes.size()), cycle_nail);
  // Step 2: the backgrounds, as small pictures of themselves.
  const auto backgrounds = pictures(art::kBackgroundSprite, art::kBackgroundCount);
  C_PanelCanvasDecor* background =
      decor("PanelBackground", "Background", backgrounds, Taps(backgrounds.size()), cycle_background);
  // Step 3: the skin colours (picked) and the henna patterns beside them.
  std::vector<std::vector<Layer>> hand_pics;
  Taps hand_taps;
  for (size_t k = 0; k < kHennaFirstItem; ++k) {
    hand_pics.push_back(one(art::kPanelDiscSprite, skin && k < skin->mc_handColor.size() ? skin->mc_handColor[k] : Color::white()));
    hand_taps.emplace_back();
  }
  // Each pattern and ring on a skin-coloured bead, then the remove item (build_adornments binds them).
  const Color bead = skin && skin->mc_handColor.size() > 1 ? skin->mc_handColor[1] : Color::white();
  for (int k = 0; k < art::kHennaCount; ++k) {
    hand_pics.push_back({{art::kPanelDiscSprite, bead}, {art::kHennaSprite[k]}});
    hand_taps.push_back(pending("henna patterns"));
  }
  hand_pics.push_back(one(art::kPanelRemoveSprite));
  hand_taps.push_back(pending("henna patterns"));
  C_PanelCanvasDecor* hand = decor("PanelHand", "Hand", hand_pics, hand_taps, cycle_skin);
  // Step 4: the rings.
  std::vector<std::vector<Layer>> rings;
  for (int k = 0; k < art::kRingKindCount; ++k) rings.push_back({{art::kPanelDiscSprite, bead}, {art::kRingSprite[k]}});
  rings.push_back(one(art::kPanelRemoveSprite));
  C_PanelCanvasDecor* ring = decor("PanelRing", "Ring", rings, Taps(rings.size(), pending("rings")), nullptr);
  if (ui) {
    ui->c_panelCharacter = character;
    ui->c_panelNail = nail;
    ui->c_panelBackground = background;
    ui->c_panelHandMehndi = hand;
    ui->c_panelRing = ring;
  }

  // Step 7: the instruments on the lacquer panel (no list: four fit every screen), the pattern
  // stamps and the brush sizes that the instruments show above it, and the colour rows.
  {
    GameObject* p = m.card("PanelLack", kLackHeight, kPanelHidden);
    GameObject* row = ui::create_rect("Row", p, {.size = {4 * (kItem - 20 + kItemGap) + kItemGap, kItem - 20}});
    for (int k = 0; k < art::kPanelInstrumentCount; ++k)
      m.item(row, "InstrumentItem_" + std::to_string(k), k, kItem - 20, one(art::kPanelInstrumentSprite[k]),
             pending("painting instruments"));
    if (ui) ui->c_panelCanvasLack = slide_panel<C_PanelCanvasLack>(p, nullptr, sound, kPanelHidden, kLackShown);

    std::vector<std::vector<Layer>> stamps;
    for (int k = 0; k < art::kAbstractCount; ++k) stamps.push_back(one((indexed("Abstract", "Abstract", k)), kStencilTint));
    GameObject* a = m.card("PanelAbstract", kRowHeight, C_PanelCanvasColor::kHidden);
    m.list(a, "Abstract", stamps, Taps(stamps.size(), pending("pattern brushes")), 0, kSwatch);
    slide_panel<C_PanelCanvasAbstract>(a, nullptr, sound, C_PanelCanvasColor::kHidden, C_PanelCanvasColor::kShown);

    std::vector<std::vector<Layer>> sizes;
    for (int k = 0; k < 4; ++k) sizes.push_back(one(art::kPanelDiscSprite, Color::hex(0xFF77B0)));
    GameObject* d = m.card("PanelDrawing", kRowHeight, C_PanelCanvasColor::kHidden);
    Built db = m.list(d, "BrushSize", sizes, Taps(sizes.size(), pending("brush sizes")), 0, kSwatch);
    for (size_t k = 0; k < db.items.size(); ++k)  // small to large
      db.items[k]->find_child("Picture")->get<ui::RectTransform>()->scale = {0.4f + 0.2f * k, 0.4f + 0.2f * k};
    slide_panel<C_PanelCanvasDrawing>(d, nullptr, sound, C_PanelCanvasColor::kHidden, C_PanelCanvasColor::kShown);

  }
  // Steps 8 and 9: the ornament stencils, for the first layer and the second.
  for (int layer = 0; layer < 2; ++layer) {
    std::vector<std::vector<Layer>> pics;
    for (int k = 0; k < art::kOrnamentCount; ++k) pics.push_back(one((indexed("Ornament", "Ornament", k)), kStencilTint));
    // As low as the lacquer card, so the ornament colour row shows whole above it.
    GameObject* p = m.card(layer == 0 ? "PanelOrnament" : "PanelOrnamentNext", kLackHeight, kPanelHidden);
    Built b = m.list(p, layer == 0 ? "Ornament" : "OrnamentNext", pics, Taps(pics.size(), pending("ornaments")), 0,
                     kLackHeight - 26);
    if (!ui) continue;
    if (layer == 0)
      ui->c_panelCanvasOrnament = slide_panel<C_PanelCanvasOrnament>(p, b.list, sound, kPanelHidden, kLackShown);
    else
      ui->c_panelCanvasOrnamentNext = slide_panel<C_PanelCanvasOrnamentNext>(p, b.list, sound, kPanelHidden, kLackShown);
  }
  // Steps 10 and 11: stickers, then rhinestones.
  std::vector<std::vector<Layer>> stickers, gems;
  // Both offer all the decorations, each panel its own kind first (build_paint binds the same order).
  for (int k = 0; k < art::kDecorCount; ++k) {
    stickers.push_back(one(indexed("Decor", "Decor", (art::kDecorStickerFirst + k) % art::kDecorCount)));
    gems.push_back(one(indexed("Decor", "Decor", (art::kDecorGemFirst + k) % art::kDecorCount)));
  }
  C_PanelCanvasDecor* sticker = decor("PanelSticker", "Sticker", stickers, Taps(stickers.size(), pending("stickers")), nullptr);
  C_PanelCanvasDecor* gem = decor("PanelRhinestone", "Rhinestone", gems, Taps(gems.size(), pending("rhinestones")), nullptr);
  if (ui) {
    ui->c_panelCanvasDecor = sticker;
    ui->c_panelCanvasDrawing = gem;
  }

  // The colour rows last, so they draw over the cards they rise above (their shown height is
  // fixed: -450, just over the lacquer and ornament cards).
  const std::vector<Color> palette = ctx.variable ? ctx.variable->_color : std::vector<Color>{};
  for (int r = 0; r < 3; ++r) {
    std::vector<std::vector<Layer>> swatches;
    for (const Color& c : palette) {
      swatches.push_back(one(art::kPanelDiscSprite, c));
      if (r == 1) swatches.back().push_back({art::kPanelChipGlitterSprite});  // the glitter row sparkles
    }
    GameObject* row_card = m.card("ColorRow_" + std::to_string(r), kRowHeight, C_PanelCanvasColor::kHidden);
    // The two lacquer rows open with a button that swaps one for the other (bound by build_paint).
    const float swap_room = r < 2 ? kSwatch + kItemGap : 0;
    if (r < 2) {
      GameObject* swap = ui::create_rect("Color" + std::to_string(r) + "_Swap", row_card,
                                         {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f},
                                          .position = {kItemGap + kSwatch / 2, 0}, .size = {kSwatch, kSwatch}});
      image(swap, r == 0 ? art::kPanelSwapGlitterSprite : art::kPanelSwapPlainSprite, Color::white());
      swap->add<ui::Button>();
    }
    Built b = m.list(row_card, "Color" + std::to_string(r) + "_", swatches,
                     Taps(swatches.size(), pending("colour swatches")), swap_room, kSwatch);
    auto* c = row_card->add<C_PanelCanvasColor>();
    c->mt_trans = row_card->get<ui::RectTransform>();
    c->ms_scroll = b.list;
    c->c_sound = sound;
    if (ui) ui->c_panelCanvasColor[static_cast<size_t>(r)] = c;
  }

  // The stage tray that the photo sends away: a soft card on the down anchor, below the screen
  // until a scene control raises it.
  if (ctx.down_anchor) {
    GameObject* tray = w.create("PanelMuver", ctx.down_anchor);
    tray->transform.local_position = {0, C_PanelMuver::kLow, C_PanelMuver::kDepth};
    auto* r = tray->add<SpriteRenderer>();
    r->sprite = Resources::sprite(art::kPanelCardSprite);
    r->draw_mode = SpriteRenderer::DrawMode::Sliced;
    r->size = {1.0f, 0.3f};
    r->color = kCardTint;
    r->sorting_layer = sorting::kUi;
    auto* mover = tray->add<C_PanelMuver>();
    mover->mt_trans = tray;
    mover->c_sound = sound;
    if (ui) ui->c_panelMuver = mover;
  }
}
