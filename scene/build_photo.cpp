// Scene part: the photo capture. The screenshot camera looks at the hand in its photo pose, with
// the chosen background behind it; the photo frame pops up in the middle of the screen.
//
//   ScreenshotCamera            Camera into a 1080 x 1080 render texture; inactive but while shooting
//     PhotoBackdrop             the background, scaled to cover the square view, behind the hand
//   PhotoFrameFit               scales the card down to fit narrow screens
//     PhotoFrame                mg_ramka: the card (sorting kUi), scale 0 until a photo is taken
//       Photo                   mg_photo: the picture, drawn under the card's window
//   PhotoCapture                C_ScreenchotPhoto
#include <algorithm>

#include "art_layout.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "hand/C_BG.h"
#include "hand/C_HandConstructor.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/Character.h"

using namespace eng;

namespace {
constexpr int kPhotoPixels = 1080;       // the render texture, square
constexpr float kPhotoViewHalf = 1.0f;   // the camera's orthographic size: 2 units of view
constexpr const char* kFrameSprite = "Sprite/Photo/Frame";
// The card's window lies in its upper part: its middle is 48 of the card's 600 px above the
// card's middle, so the camera looks that much lower than the middle of the hand.
constexpr float kWindowRaise = 48.f / 600.f;
// The middle of what the photo shows, above the back of the hand, in hand units (the hand
// sprite is 2 units high at scale 1; the fingertips end 0.84 above its pivot, the wrist 0.5
// below).
constexpr float kHandMiddleAbovePivot = 0.17f;
constexpr float kFrameZ = -3;  // in front of the workshop, behind the fade
// The card at its full size (C_ScreenchotPhoto::kGrowTo) takes at most this share of the screen's
// width and height: a margin on every shape, and the corners stay on screen through the turn that
// follows, whose box is at most 1.16 times the full-size card's.
constexpr float kFrameMostOfScreen = 0.8f;
// World depths the photo sees: the hand and its nails (about -1 .. 0), and the backdrop at
// kBackdropZ; the parked tray at z 4 is left out.
constexpr float kNearestInPhoto = -2.5f;
constexpr float kBackdropZ = 2.5f;
constexpr float kFarthestInPhoto = 3.5f;
// The share of the cover-scaled backdrop's height left above the photo's top edge.
constexpr float kBackdropTopCut = 0.08f;
}  // namespace

void build_photo(SceneContext& ctx) {
  World& w = ctx.world;
  auto* hand = w.find_component<C_HandConstructor>();
  Transform* hand_t = hand ? hand->mt_handTransform.get() : nullptr;
  // Where the back of the hand is in its photo pose, and how large the hand is there.
  Vec3 pivot{0, -1.6f, 0};
  float scale = 0.85f;
  if (hand_t && hand_t->parent()) {
    const Transform& stage = *hand_t->parent();
    pivot = stage.transform_point(C_HandConstructor::kPhotoPosition);
    scale = stage.local_scale.y * hand_t->local_scale.y;
  }

  GameObject* cam_obj = w.create("ScreenshotCamera");
  const float view_y = pivot.y + scale * kHandMiddleAbovePivot - kWindowRaise * 2 * kPhotoViewHalf;
  cam_obj->transform.local_position = {pivot.x, view_y, -10};
  Camera* cam = cam_obj->add<Camera>();
  cam->orthographic_size = kPhotoViewHalf;
  cam->clear_color = {1.f, 0.83f, 0.89f, 1.f};  // blush, where no picture reaches
  cam->target = RenderTexture::create(kPhotoPixels, kPhotoPixels);
  // Only the depths of the hand and of the backdrop: the tray the photo sends away lies across
  // this very view, farther back than the hand but drawn over it (it is UI).
  cam->near_clip = 10 + kNearestInPhoto;
  cam->far_clip = 10 + kFarthestInPhoto;

  auto* photo = w.create("PhotoCapture")->add<C_ScreenchotPhoto>();
  if (ctx.character) photo->character = ctx.character;  // photos are kept under the chosen character's tag
  C_BG* bg = w.find_component<C_BG>();
  photo->ms_background = bg ? bg->ms_bgSpriteRenderer : nullptr;
  // One picture over the whole square: the background is narrower than the view, so it is scaled
  // up until its width fills it (side copies would show its motifs twice, with a seam where they
  // meet). Of its height a little is cut at the top and the rest at the bottom, so the moon, the
  // mirror and the sea's shore stay in the photo.
  GameObject* b = w.create("PhotoBackdrop", cam_obj);
  const float view = 2 * kPhotoViewHalf;
  const float cover = std::max(view / art::kBackgroundWidth, view / art::kBackgroundHeight);
  const float drawn_h = cover * art::kBackgroundHeight;
  const float above_centre = drawn_h / 2 - kBackdropTopCut * drawn_h - view / 2;  // its middle, below the view's
  b->transform.local_position = {0, -above_centre, kBackdropZ + 10};
  b->transform.local_scale = {cover, cover, 1};
  auto* r = b->add<SpriteRenderer>();
  r->sprite = photo->ms_background ? photo->ms_background->sprite : nullptr;
  r->sorting_layer = sorting::kBackground;
  r->order = 1;
  photo->ms_backdrop = r;
  cam_obj->set_active(false);

  // The card keeps its own pop, turn and shrink on its scale; its parent makes it smaller where the
  // screen is too narrow (a tall phone) or too low for it.
  GameObject* fit = w.create("PhotoFrameFit");
  fit->transform.local_position = {0, 0, kFrameZ};
  GameObject* frame = w.create("PhotoFrame", fit);
  auto* frame_r = frame->add<SpriteRenderer>();
  frame_r->sprite = Resources::sprite(kFrameSprite);
  if (const Vec2 card = frame_r->world_size() * C_ScreenchotPhoto::kGrowTo; card.x > 0 && card.y > 0) {
    const float screen_h = 2, screen_w = screen_h * static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
    const float s = std::min({1.f, kFrameMostOfScreen * screen_w / card.x, kFrameMostOfScreen * screen_h / card.y});
    fit->transform.local_scale = {s, s, 1};
  }
  frame_r->sorting_layer = sorting::kUi;
  frame_r->order = 20;
  GameObject* picture = w.create("Photo", frame);
  auto* picture_r = picture->add<SpriteRenderer>();
  picture_r->sorting_layer = sorting::kUi;
  picture_r->order = 19;

  photo->mg_ramka = frame;
  photo->mg_photo = picture;
  photo->ms_PhotoSpriteRenderer = picture_r;
  photo->screenshotCamera = cam;
  photo->hand = hand;
  if (ctx.manager) ctx.manager->screenchotPhoto = photo;
}
