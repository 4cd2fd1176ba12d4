// Scene part: the main menu. Its controller, intro and background fitter sit on the menu root;
// everything the player sees hangs under MenuBackground (mg_bg), so hiding it clears the screen.
// Leans on art_layout.h for the menu pictures and on the shared animated buttons.
//
//   Menu                      C_MG_Meny, C_MenyAnimation, AdjustMenuBackgroundToScreen
//     MenuBackground          mg_bg
//       MenuBg                full-screen background (fitted)
//       MenuFrame, MenuLogo   the title in its frame (frame width fitted)
//       Decorations           row of polish bottles, Decoration_<k> drop in one by one onto
//         MenuShelf           the shelf they stand on
//       MenuLeftAnchor        the menu's top-left anchor (placed by f_Init): ButtonGallery,
//                             ButtonSound, and the places of the left-hand hearts and stickers
//       MenuRightAnchor       top-right anchor: places of the right-hand hearts and stickers
//         HeartPlace_<k>      Heart_<k> drops onto it, then pulses
//         StickerPlace_<k>    Sticker_<k> drops onto it, then wobbles
//       MenuHand, MenuBrush   hand picture along the bottom (fitted), brush on its index nail
//       PlayPlace             ButtonPlay slides down onto it
#include <string>

#include "art_layout.h"
#include "engine/physics/collider.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "menu/AdjustMenuBackgroundToScreen.h"
#include "menu/C_MG_Meny.h"
#include "menu/C_MenyAnimation.h"
#include "menu/menu_buttons.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"

using namespace eng;

namespace {

// Sorting orders within the menu layer, back to front.
constexpr int kOrderBg = 0;
constexpr int kOrderSticker = 13;  // stickers may sit on the frame's corners
constexpr int kOrderHeart = 5;
constexpr int kOrderShelf = 9;
constexpr int kOrderFrame = 10;
constexpr int kOrderLogo = 11;
constexpr int kOrderDecor = 12;
constexpr int kOrderHand = 1;   // behind everything but the background: on wide screens it fills the view
constexpr int kOrderBrush = 21;
constexpr int kOrderButton = 30;

// The layout, designed on a 9:16 portrait phone (1.125 x 2 world units, y from -1 to 1).
constexpr float kFrameY = 0.76f;        // title frame centre
constexpr float kFrameHeight = 0.42f;
constexpr float kLogoScale = 0.66f;
constexpr float kDecorRowY = 0.34f;     // the bottles stand on this line, their shelf's top
constexpr float kDecorScale = 0.74f;
constexpr float kDecorSpacing = 0.2f;
constexpr float kShelfWidth = 1.03f;   // a little wider than the row of bottles
constexpr float kButtonRowY = 0.16f;    // Gallery and Sound (world y; their anchor is at the top edge)
constexpr float kPlayY = -0.15f;        // Play's resting centre
constexpr float kBrushScale = 0.62f;
constexpr float kDropFrom = 2.3f;       // hearts and stickers start this far above their place

// Hearts and stickers drop onto places in the free parts of the screen. A place is given where it
// lies on the design screen and hangs under the menu anchor of its side, so on a wider screen the
// pieces spread out to the edges with the anchors instead of crowding the middle.
enum class Side { Left, Right };
struct Place {
  Vec2 at;  // world position on the design screen
  Side side;
  float scale;
};
constexpr float kDesignWidth = 1.125f;
constexpr Place kHeartPlaces[art::kMenuHeartCount] = {
    {{-0.42f, -0.10f}, Side::Left, 0.8f},  {{0.37f, 0.13f}, Side::Right, 0.85f},
    {{-0.40f, -0.80f}, Side::Left, 0.7f},  {{0.44f, -0.06f}, Side::Right, 0.75f},
    {{-0.47f, -0.47f}, Side::Left, 0.5f},
};
// Stickers 0..5 land on their places, 6 and 7 land 0.13 above theirs.
constexpr Place kStickerPlaces[art::kMenuStickerCount] = {
    {{-0.47f, 0.93f}, Side::Left, 0.6f},   {{0.47f, 0.93f}, Side::Right, 0.6f},
    {{-0.22f, -0.66f}, Side::Left, 0.55f}, {{0.49f, -0.53f}, Side::Right, 0.5f},
    {{-0.28f, -0.93f}, Side::Left, 0.55f}, {{0.21f, -0.01f}, Side::Right, 0.5f},
    {{0.44f, -0.42f}, Side::Right, 0.55f}, {{-0.47f, 0.03f}, Side::Left, 0.5f},
};

SpriteRenderer* add_sprite(GameObject* go, const char* path, int order) {
  auto* r = go->add<SpriteRenderer>();
  r->sprite = Resources::sprite(path);
  r->sorting_layer = sorting::kMenu;
  r->order = order;
  return r;
}

GameObject* piece(World& w, const std::string& name, GameObject* parent, Vec3 pos, float scale, const char* path,
                  int order) {
  GameObject* go = w.create(name, parent);
  go->transform.local_position = pos;
  go->transform.local_scale = {scale, scale, 1};
  add_sprite(go, path, order);
  return go;
}

// A place under its side's anchor, at its offset from that top corner of the design screen and
// at world z 2 (the anchors stand at z -1): behind the buttons, in front of the background.
GameObject* make_place(World& w, const std::string& name, const Place& p, GameObject* left, GameObject* right) {
  const bool on_left = p.side == Side::Left;
  GameObject* go = w.create(name, on_left ? left : right);
  const float x = on_left ? p.at.x + kDesignWidth / 2 : p.at.x - kDesignWidth / 2;
  go->transform.local_position = {x, p.at.y - 1, 3};
  return go;
}

template <class B>
B* button(World& w, const char* name, GameObject* parent, Vec3 pos, const char* path) {
  GameObject* go = w.create(name, parent);
  go->transform.local_position = pos;
  SpriteRenderer* r = add_sprite(go, path, kOrderButton);
  auto* box = go->add<BoxCollider2D>();
  box->size = r->world_size();
  return go->add<B>();
}

}  // namespace

void build_menu(SceneContext& ctx) {
  World& w = ctx.world;
  GameObject* menu = ctx.menu;
  auto* meny = menu->add<C_MG_Meny>();
  auto* intro = menu->add<C_MenyAnimation>();
  auto* fit = menu->add<AdjustMenuBackgroundToScreen>();
  meny->c_menyAnimation = intro;
  if (ctx.manager) ctx.manager->c_menu = meny;

  GameObject* bg = w.create("MenuBackground", menu);
  meny->mg_bg = bg;

  // f_Init pins these to the screen's top corners, both 9 units in front of the camera.
  GameObject* left = w.create("MenuLeftAnchor", bg);
  left->transform.local_position = {0, 0, -1};
  GameObject* right = w.create("MenuRightAnchor", bg);
  right->transform.local_position = {0, 0, -1};
  meny->mt_leftAnchor = left;
  meny->mt_rightAnchor = right;

  GameObject* back = w.create("MenuBg", bg);
  back->transform.local_position = {0, 0, 5};
  fit->background = add_sprite(back, art::kMenuBackgroundSprite, kOrderBg);

  GameObject* frame = w.create("MenuFrame", bg);
  frame->transform.local_position = {0, kFrameY, 1};
  SpriteRenderer* frame_r = add_sprite(frame, art::kMenuFrameSprite, kOrderFrame);
  frame_r->draw_mode = SpriteRenderer::DrawMode::Sliced;
  frame_r->size = {1, kFrameHeight};
  fit->frame = frame_r;
  piece(w, "MenuLogo", frame, {0, 0, 0}, kLogoScale, art::kMenuLogoSprite, kOrderLogo);

  // The bottles drop from above the screen onto their shelf line, bounce once, and later hop.
  GameObject* row = w.create("Decorations", bg);
  row->transform.local_position = {0, kDecorRowY, 1};
  GameObject* shelf = w.create("MenuShelf", row);
  shelf->transform.local_position = {0, 0, 0.05f};
  SpriteRenderer* shelf_r = add_sprite(shelf, art::kMenuShelfSprite, kOrderShelf);
  shelf_r->draw_mode = SpriteRenderer::DrawMode::Sliced;
  shelf_r->size = {kShelfWidth, shelf_r->world_size().y};
  for (int k = 0; k < art::kMenuDecorationCount; ++k) {
    const float x = (k - (art::kMenuDecorationCount - 1) * 0.5f) * kDecorSpacing;
    GameObject* d = piece(w, "Decoration_" + std::to_string(k), row, {x, 1.2f, 0}, kDecorScale,
                          art::kMenuDecorationSprite[k], kOrderDecor);
    intro->mt_decoration.push_back(d);
  }
  intro->ac_muveDecor = Curve{{0, 1.2f, 0, 0}, {0.6f, 0, -4.5f, 0.9f}, {0.8f, 0.05f, 0, 0}, {1, 0, 0, 0}};
  intro->ac_workDecor = Curve{{0, 0, 0, 0}, {0.3f, 0.07f, 0, 0}, {0.55f, 0, -0.5f, 0.3f}, {0.75f, 0.02f, 0, 0}, {1, 0, 0, 0}};

  for (int k = 0; k < art::kMenuHeartCount; ++k) {
    const Place& p = kHeartPlaces[k];
    GameObject* place = make_place(w, "HeartPlace_" + std::to_string(k), p, left, right);
    // The pulse writes the heart's own scale, so its size lives on the picture inside it.
    GameObject* h = w.create("Heart_" + std::to_string(k), place);
    h->transform.local_position = {0, kDropFrom, 0};
    piece(w, "Picture", h, {0, 0, 0}, p.scale, art::kMenuHeartSprite[k], kOrderHeart);
    intro->mt_heart.push_back(h);
  }
  intro->ac_muveHeart = Curve{{0, kDropFrom, 0, 0}, {0.7f, 0, -7, 1}, {0.85f, 0.04f, 0, 0}, {1, 0, 0, 0}};
  intro->ac_workHeart = Curve{{0, 1, 0, 0}, {0.2f, 1.22f, 0, 0}, {0.45f, 0.94f, 0, 0}, {0.7f, 1.08f, 0, 0}, {1, 1, 0, 0}};

  for (int k = 0; k < art::kMenuStickerCount; ++k) {
    const Place& p = kStickerPlaces[k];
    GameObject* place = make_place(w, "StickerPlace_" + std::to_string(k), p, left, right);
    GameObject* s = piece(w, "Sticker_" + std::to_string(k), place, {0, kDropFrom, 0}, p.scale,
                          art::kMenuStickerSprite[k], kOrderSticker);
    intro->mt_stickers.push_back(s);
  }
  intro->ac_muveStick = Curve::ease(0, kDropFrom, 1, 0);  // both keys rewritten at run time
  intro->ac_workStick = Curve{{0, 0, 0, 0}, {0.25f, 0.13f, 0, 0}, {0.75f, -0.13f, 0, 0}, {1, 0, 0, 0}};

  GameObject* pic = w.create("MenuHand", bg);
  pic->transform.local_position = {0, 0, 0.5f};
  fit->hand = add_sprite(pic, art::kMenuHandSprite, kOrderHand);

  // The brush stands on the index nail, leaning over the thumb side, and sways while it paints.
  GameObject* brush = piece(w, "MenuBrush", bg, {0, 0, 0.4f}, kBrushScale, art::kMenuBrushSprite, kOrderBrush);
  fit->brush = brush;
  fit->brushNailNormalizedPostionOnBackground = {art::kMenuHandBrushNail.x, art::kMenuHandBrushNail.y};
  fit->brushHeightInWorldUnits = 0;
  intro->mt_brush = brush;
  intro->ac_workBrush = Curve{{0, 0.2f, 0, 0}, {0.5f, 0.3f, 0, 0}, {1, 0.2f, 0, 0}};

  // Play slides down onto its place at the screen's centre line; Gallery and Sound come in from
  // the left edge under the menu's own top-left anchor.
  GameObject* play_place = w.create("PlayPlace", bg);
  play_place->transform.local_position = {0, kPlayY + 0.2f, -1};
  meny->c_buttonPlay = button<C_ButtonPlay>(w, "ButtonPlay", play_place, {0, 1.3f, 0}, art::kPlayButton);


  meny->c_buttonGallery =
      button<C_ButtonGallery>(w, "ButtonGallery", left, {-0.2f, kButtonRowY - 1, 0}, art::kGalleryButton);
  auto* sound = button<C_Button_SoundTrigger>(w, "ButtonSound", left, {-0.2f, kButtonRowY - 1, 0},
                                              art::kSoundOnButton);
  sound->spriteOn = Resources::sprite(art::kSoundOnButton);
  sound->spriteOff = Resources::sprite(art::kSoundOffButton);
  meny->c_Button_Sound = sound;
}
