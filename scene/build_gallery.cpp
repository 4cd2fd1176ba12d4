// Scene part: the gallery. Its root holds the controller; everything the player sees hangs under
// GalleryBackground (mg_bg), hidden until the menu opens the gallery. The four picture frames are
// polaroid cards on a grid under the centre anchor: two by two on upright screens, one row of four
// on wide ones, sized to what the screen leaves between the top buttons and the bottom row. The
// big background picture is read only when the gallery opens, so a game that never opens it
// never holds it.
//
//   GalleryScreen              C_MG_Gallery (and the share port on Android)
//     GalleryBackground        mg_bg; GalleryLayout fits everything below to the screen
//       GalleryBg              full-screen background (cover-scaled)
//       GalleryLeftAnchor      top-left corner: GalleryHome, GalleryBack slide in from the left
//       GalleryDownAnchor      bottom centre, 20 % up: GalleryRow holds GalleryPrev, GalleryNext,
//         GalleryRow           GalleryClose, GalleryDelete, GalleryShare, which slide up into it
//       GalleryCenterAnchor    screen centre
//         GalleryGrid          scaled to the screen
//           GallerySlot_<i>    the frame's shown place
//             GalleryFrame_<i> C_PhotoFrame: the photo window (frameSR) with its press area
//               Card           the polaroid card behind the window
//               Photo          the picture, the window's size
#include <algorithm>
#include <type_traits>
#include <array>
#include <string>
#include <vector>

#include "art_layout.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/platform/services.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/ShareImage.h"
#include "gallery/gallery_buttons.h"
#include "menu/C_MG_Meny.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/Character.h"

using namespace eng;

namespace {

constexpr int kFrames = 4;  // pictures a page
// The card around the photo window, world units at scale 1; the window's middle lies above the
// card's.
constexpr float kCardWidth = art::kGalleryFrameCardWidthPx / art::kGalleryPpu;
constexpr float kCardHeight = art::kGalleryFrameCardHeightPx / art::kGalleryPpu;
constexpr float kCardBelowWindow = art::kGalleryPhotoWindowCentre.y;

// Sorting orders in the gallery's layer, back to front.
constexpr int kOrderBg = 0;
constexpr int kOrderFrame = 10;  // card, window and photo share it: z decides, so a zoomed frame is in front
constexpr int kOrderButton = 30;

// The screen between the bands the buttons need: the top 0.3 of a unit (home, back) and the
// bottom 0.42 (the row of page and zoom buttons); world units, the screen 2 units high.
constexpr float kTopBand = 0.3f, kBottomBand = 0.42f;
constexpr float kGap = 0.06f;        // between cards, at scale 1
constexpr float kMargin = 0.04f;     // at the screen's sides
constexpr float kZoomTop = 0.92f;    // a zoomed card reaches this high
constexpr float kButtonSize = 0.22f;  // 140 reference pixels across
constexpr float kRowBelowAnchor = 0.1f;   // the bottom row's resting line under the down anchor
constexpr float kLeftButtonY = -0.16f;    // home and back under the top-left corner

SpriteRenderer* add_sprite(GameObject* go, SpritePtr sprite, int order) {
  auto* r = go->add<SpriteRenderer>();
  r->sprite = std::move(sprite);
  r->sorting_layer = sorting::kMenu;
  r->order = order;
  return r;
}

// The photo window keeps its pixel size even if its picture is missing: it sizes every photo.
SpritePtr window_sprite() {
  if (SpritePtr s = Resources::sprite(art::kGalleryFrameWindowSprite)) return s;
  TexturePtr t = Texture::create(art::kGalleryFrameWindowPx, art::kGalleryFrameWindowPx, "gallery-window");
  for (auto& b : t->pixels().rgba) b = 255;
  t->mark_dirty();
  return Sprite::from_texture(t, art::kGalleryPpu, {0.5f, 0.5f});
}

// Fits the gallery to the screen whenever it opens or the screen changes shape: the background
// covers the screen, the grid of frames takes the room between the button bands, and the frames'
// move and zoom curves are written for their places. The background picture is read the first
// time the gallery opens.
class GalleryLayout : public Component {
 public:
  Ref<SpriteRenderer> background;
  Ref<GameObject> grid, row;
  std::vector<Ref<GameObject>> slots;
  std::vector<Ref<C_PhotoFrame>> frames;
  std::array<Ref<GameObject>, 2> pageButtons;  // previous, next
  std::array<Ref<GameObject>, 3> zoomButtons;  // close, delete, share
  Vec2 card{kCardWidth, kCardHeight};          // the card's size at scale 1
  float cardBelowWindow = kCardBelowWindow;

  void on_enable() override {
    if (SpriteRenderer* bg = background.get(); bg && !bg->sprite) bg->sprite = Resources::sprite(art::kGalleryBackgroundSprite);
    layout();
  }
  void on_screen_resize() override { layout(); }

 private:
  void layout() {
    const float H = 2, W = H * static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
    if (SpriteRenderer* bg = background.get(); bg && bg->sprite) {
      const Vec2 s = bg->sprite->world_size();
      const float cover = std::max(W / std::max(s.x, 1e-3f), H / std::max(s.y, 1e-3f));
      bg->transform().local_scale = {cover, cover, 1};
    }
    const bool wide = W > 1.15f * H;
    const int cols = wide ? kFrames : 2, rows = (kFrames + cols - 1) / cols;
    const float room_w = W - 2 * kMargin, room_h = H - kTopBand - kBottomBand;
    const float grid_y = (kBottomBand - kTopBand) / 2;  // the middle of the room
    const float pitch_x = card.x + kGap, pitch_y = card.y + kGap;
    const float s = std::min({1.f, room_w / (cols * pitch_x - kGap), room_h / (rows * pitch_y - kGap)});
    if (GameObject* g = grid.get()) {
      g->transform.local_position = {0, grid_y, 0};
      g->transform.local_scale = {s, s, 1};
    }
    // A zoomed card fills the width or reaches kZoomTop, standing on the bottom row's band.
    const float zoom_h = std::min(kZoomTop - (-1 + kBottomBand), (W - 2 * kMargin) * card.y / card.x);
    const float zoom_mid = -1 + kBottomBand + zoom_h / 2;
    const float zoom_scale = zoom_h / (s * card.y);
    for (size_t i = 0; i < slots.size() && i < frames.size(); ++i) {
      GameObject* slot = slots[i].get();
      C_PhotoFrame* f = frames[i].get();
      if (!slot || !f) continue;
      const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
      // The slot is the frame's window; the card hangs a little below it.
      const Vec2 at{(static_cast<float>(c) - (cols - 1) / 2.f) * pitch_x,
                    ((rows - 1) / 2.f - static_cast<float>(r)) * pitch_y + cardBelowWindow};
      slot->transform.local_position = {at.x, at.y, 0};
      // Shown at the slot; hidden with the card's top below the screen's bottom edge.
      const float world_y = grid_y + s * at.y;
      const float hidden = (-1.1f - world_y) / s + cardBelowWindow - card.y / 2;
      f->ac_muve_x = Curve::ease(0, at.x * 0.25f, 1, 0);
      f->ac_muve_y = Curve::ease(0, hidden, 1, 0);
      // Zoomed: the card's middle (cardBelowWindow under the window, times the zoom) on the zoom's
      // middle, in the slot's units.
      f->ac_zoom_x = Curve::ease(0, 0, 1, -at.x);
      f->ac_zoom_y = Curve::ease(0, 0, 1, (zoom_mid - world_y) / s + zoom_scale * cardBelowWindow);
      f->ac_zoom_scale = Curve::ease(0, 1, 1, zoom_scale);
    }
    // The bottom row spreads with the screen.
    const float spread = std::min(0.34f, (W - kButtonSize) / 2 - kMargin);
    for (size_t i = 0; i < pageButtons.size(); ++i)
      if (GameObject* b = pageButtons[i].get()) b->transform.local_position.x = i == 0 ? -spread : spread;
    for (size_t i = 0; i < zoomButtons.size(); ++i)
      if (GameObject* b = zoomButtons[i].get()) b->transform.local_position.x = (static_cast<float>(i) - 1) * spread;
  }
};

// A gallery button: the picture (on a child, since the press pulse writes the button's own scale)
// scaled to kButtonSize, a square press area of that size, parked at its slide-out place.
template <class B>
B* make_button(World& w, const char* name, GameObject* parent, Vec3 at, SpritePtr sprite, C_MG_Gallery* gallery) {
  GameObject* go = w.create(name, parent);
  go->transform.local_position = at;
  GameObject* pic = w.create("Picture", go);
  SpriteRenderer* r = add_sprite(pic, std::move(sprite), kOrderButton);
  const Vec2 size = r->world_size();
  const float scale = size.x > 0 ? kButtonSize / std::max(size.x, size.y) : 1.f;
  pic->transform.local_scale = {scale, scale, 1};
  auto* box = go->add<BoxCollider2D>();
  box->size = {kButtonSize, kButtonSize};
  B* b = go->add<B>();
  b->gallery = gallery;
  if constexpr (std::is_base_of_v<C_GalleryPageButton, B>) {
    b->spriteRenderer = r;
    b->interactableColor = Color::white();
    b->nonInteractableColor = {0.72f, 0.68f, 0.8f, 0.8f};  // dimmed lilac grey, a little see-through
    b->Interactable(false);
  }
  return b;
}

}  // namespace

void build_gallery(SceneContext& ctx) {
  World& w = ctx.world;
  GameObject* root = w.create("GalleryScreen");
  auto* g = root->add<C_MG_Gallery>();
  g->gameManager = ctx.manager;
  g->character = ctx.character;
  g->shareMessage = share_message(platform::app_id());
  g->switchPageAnimDelay = 0.7f;
#ifdef __ANDROID__
  auto* share = root->add<C_ShareImage>();
  share->plugin = make_android_share_image_manager();
  g->share = share;
#endif

  GameObject* bg = w.create("GalleryBackground", root);
  g->mg_bg = bg;
  bg->set_active(false);  // f_Init hides it too; the layout waits for the gallery to open
  auto* layout = bg->add<GalleryLayout>();

  GameObject* back = w.create("GalleryBg", bg);
  back->transform.local_position = {0, 0, 5};
  layout->background = add_sprite(back, nullptr, kOrderBg);

  // The anchors stand in front of the frames, so a zoomed frame (z -1) never covers a button.
  GameObject* left = w.create("GalleryLeftAnchor", bg);
  left->transform.local_position = {0, 0, -3};
  GameObject* down = w.create("GalleryDownAnchor", bg);
  down->transform.local_position = {0, 0, -3};
  GameObject* centre = w.create("GalleryCenterAnchor", bg);
  g->mt_leftAnchor = &left->transform;
  g->mt_downAnchor = &down->transform;
  g->mt_centerAnchor = &centre->transform;

  GameObject* grid = w.create("GalleryGrid", centre);
  layout->grid = grid;
  const SpritePtr card = Resources::sprite(art::kGalleryFrameCardSprite);
  const SpritePtr window = window_sprite();
  for (int i = 0; i < kFrames; ++i) {
    GameObject* slot = w.create("GallerySlot_" + std::to_string(i), grid);
    GameObject* f = w.create("GalleryFrame_" + std::to_string(i), slot);
    auto* frame = f->add<C_PhotoFrame>();
    frame->frameSR = add_sprite(f, window, kOrderFrame);
    GameObject* c = w.create("Card", f);
    c->transform.local_position = {0, -kCardBelowWindow, 0.002f};
    add_sprite(c, card, kOrderFrame);
    GameObject* p = w.create("Photo", f);
    p->transform.local_position = {0, 0, -0.001f};
    frame->photo = add_sprite(p, nullptr, kOrderFrame);
    auto* box = f->add<BoxCollider2D>();
    box->size = {kCardWidth, kCardHeight};
    box->offset = {0, -kCardBelowWindow};
    frame->animSpeed = 1.6f;
    frame->gallery = g;
    frame->sound = ctx.sound;
    g->photosFrames.push_back(frame);
    layout->slots.push_back(slot);
    layout->frames.push_back(frame);
  }

  g->c_buttonHome = make_button<C_ButtonGalleryHome>(w, "GalleryHome", left, {-0.2f, kLeftButtonY, 0},
                                                     Resources::sprite(art::kGalleryHomeButton), g);
  g->c_buttonBack = make_button<C_ButtonGalleryBack>(w, "GalleryBack", left, {-0.2f, kLeftButtonY, 0},
                                                     Resources::sprite(art::kGalleryBackButton), g);
  GameObject* row = w.create("GalleryRow", down);
  row->transform.local_position = {0, -kRowBelowAnchor, 0};
  layout->row = row;
  const Vec3 below{0, -0.5f, 0};
  auto* prev = make_button<C_ButtonPrevPage>(w, "GalleryPrev", row, below, Resources::sprite(art::kGalleryPrevButton), g);
  auto* next = make_button<C_ButtonNextPage>(w, "GalleryNext", row, below, Resources::sprite(art::kGalleryNextButton), g);
  g->c_ButtonPrevPage = prev;
  g->c_ButtonNextPage = next;
  layout->pageButtons = {Ref<GameObject>(&prev->game_object()), Ref<GameObject>(&next->game_object())};
  auto* close = make_button<C_ButtonClose>(w, "GalleryClose", row, below, Resources::sprite(art::kGalleryCloseButton), g);
  auto* del = make_button<C_ButtonDelete>(w, "GalleryDelete", row, below, Resources::sprite(art::kGalleryDeleteButton), g);
  auto* share_b = make_button<C_ButtonShare>(w, "GalleryShare", row, below, Resources::sprite(art::kGalleryShareButton), g);
  g->c_ButtonClose = close;
  g->c_ButtonDelete = del;
  g->c_ButtonShare = share_b;
  layout->zoomButtons = {Ref<GameObject>(&close->game_object()), Ref<GameObject>(&del->game_object()),
                         Ref<GameObject>(&share_b->game_object())};

  // The menu's Gallery button leads here.
  if (C_MG_Meny* menu = ctx.menu ? ctx.menu->get<C_MG_Meny>() : nullptr) menu->c_gallery = g;
}
