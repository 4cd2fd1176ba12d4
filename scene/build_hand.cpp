// Scene part: the nail sprite library, the workshop background with its five pictures, and the
// hand on its stage (hand sprite with skin colour, which is also the shared state's starting skin
// colour, five nail triples, the finger button places, the state machine with its zoom clips, the
// return curves). Leans on art_layout.h for where the art puts the hand's nails and on the stage
// poses of C_HandConstructor.
//
// Objects under the workshop root:
//   Background                     C_BG, its renderer (sorting kBackground), BackgroundWings
//     BackgroundWing (2)           left and right of it, for screens wider than 9:16: the chosen
//                                  background's wing
//   HandStage                      C_HandConstructor, C_NailForm; offset and scale of the hand
//     Hand                         hand sprite, C_HandColor, Animator; local pose (0, 1, -1) at rest
//       HandNail_<k>  (k = 0..4)   at finger k's nail: children Nail, Color, Glare (sorting kStage)
//       FingerButton_<k>           an empty place at finger k's nail for the finger button
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "art_layout.h"
#include "engine/anim/animator.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "hand/BackgroundWings.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_NailForm.h"
#include "nailart/C_SpriteNail.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {

// The stage scales the hand so that it fits the narrowest phones (9:20 shows 0.9 units across),
// centres the hand's picture across the screen and puts the middle of the back of the hand (the
// sprite's pivot) a little below the screen centre: the fingertips stay clear of the navigation
// buttons, and the forearm runs out of the bottom edge on every screen shape (the screen is always
// 2 units high). The photo poses (0, -0.8) and (0, -1) lie 1.53 and 1.7 units lower: the photo
// camera looks there, and after the photo the hand is off the bottom of the screen while the photo
// frame shows its picture.
constexpr float kStageScale = 0.85f;
constexpr float kRestPalmY = -0.087f;  // world y of the middle of the back of the hand at rest

constexpr float kZoomScale = 2.5f;      // hand local scale at the end of a finger zoom
constexpr float kZoomSeconds = 1.0f;    // the game manager hides the hand 1 s after the trigger
constexpr float kMaxZoomTurnDeg = 30;   // the zoom stands a finger upright, the thumb only partly

// Sorting orders within kStage: skin, then the bare nail, its lacquer, its glare.
constexpr int kOrderHand = 0;
constexpr int kOrderNail = 10;
constexpr int kOrderColor = 11;
constexpr int kOrderGlare = 12;

Vec3 stage_position() {
  // The picture's middle across, relative to the hand's pivot, hand at scale 1.
  const float mid_x = (0.5f - art::kHandPivot.x) * art::kHandWidth;
  const Vec3 rest = C_HandConstructor::kRestPosition;
  return {-kStageScale * (rest.x + mid_x), kRestPalmY - kStageScale * rest.y, 0};
}

Vec2 rotate_deg(Vec2 v, float deg) {
  const float a = deg * 3.14159265358979f / 180.f;
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Where the zoom leaves the hand for finger k: turned upright (within kMaxZoomTurnDeg), at
// kZoomScale, with the nail where the close-up finger's nail will appear.
struct ZoomPose {
  Vec2 position;  // hand local position, stage units
  float turn_deg;
};

ZoomPose zoom_pose(int k, Vec3 stage) {
  const float turn = std::clamp(-art::kHandNailRotationDeg[k], -kMaxZoomTurnDeg, kMaxZoomTurnDeg);
  const Vec2 target{art::kCloseUpFingerPosition.x + art::kCloseUpNailCentre[k].x,
                    art::kCloseUpFingerPosition.y + art::kCloseUpNailCentre[k].y};
  const Vec2 nail = rotate_deg({art::kHandNailCentre[k].x, art::kHandNailCentre[k].y}, turn) * kZoomScale;
  return {{(target.x - stage.x) / kStageScale - nail.x, (target.y - stage.y) / kStageScale - nail.y}, turn};
}

std::shared_ptr<AnimatorController> hand_controller(Vec3 stage) {
  const Vec3 rest = C_HandConstructor::kRestPosition;
  auto c = std::make_shared<AnimatorController>();
  auto iddle = std::make_shared<AnimationClip>();
  iddle->name = "Iddle";
  iddle->add(AnimProperty::LocalPositionX, Curve{{0, rest.x}})
      .add(AnimProperty::LocalPositionY, Curve{{0, rest.y}})
      .add(AnimProperty::LocalScaleX, Curve{{0, 1}})
      .add(AnimProperty::LocalScaleY, Curve{{0, 1}})
      .add(AnimProperty::RotationZDegrees, Curve{{0, 0}});
  c->states.push_back({"Iddle", iddle});
  c->triggers.push_back("Iddle");
  for (int k = 0; k < art::kFingerCount; ++k) {
    const std::string name = "Finger_" + std::to_string(k);
    const ZoomPose z = zoom_pose(k, stage);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->add(AnimProperty::LocalPositionX, Curve::ease(0, rest.x, kZoomSeconds, z.position.x))
        .add(AnimProperty::LocalPositionY, Curve::ease(0, rest.y, kZoomSeconds, z.position.y))
        .add(AnimProperty::LocalScaleX, Curve::ease(0, 1, kZoomSeconds, kZoomScale))
        .add(AnimProperty::LocalScaleY, Curve::ease(0, 1, kZoomSeconds, kZoomScale))
        .add(AnimProperty::RotationZDegrees, Curve::ease(0, 0, kZoomSeconds, z.turn_deg));
    c->states.push_back({name, clip});
    c->triggers.push_back(name);
    c->transitions.push_back({"", name, name});
  }
  c->transitions.push_back({"", "Iddle", "Iddle"});
  return c;
}

SpriteRenderer* add_renderer(GameObject* go, SpritePtr sprite, int sorting_layer, int order) {
  auto* r = go->add<SpriteRenderer>();
  r->sprite = std::move(sprite);
  r->sorting_layer = sorting_layer;
  r->order = order;
  return r;
}

std::string nail_path(int finger, const char* layer, int shape) {
  return "Sprite/Finger_" + std::to_string(finger) + "/" + layer + "_" + std::to_string(shape);
}

void build_background(SceneContext& ctx) {
  GameObject* bg = ctx.world.create("Background", ctx.workshop);
  // Far behind the hand, at the picture's own size: it is exactly as high as the screen. Wider
  // screens see the chosen background's wing at each side (enough for 2.8:1), never a blown-up
  // picture.
  bg->transform.local_position = {0, 0, 5};
  auto* c_bg = bg->add<C_BG>();
  for (int i = 0; i < art::kBackgroundCount; ++i) c_bg->ms_bgSprite.push_back(Resources::sprite(art::kBackgroundSprite[i]));
  SpriteRenderer* main = add_renderer(bg, c_bg->ms_bgSprite.front(), sorting::kBackground, 0);
  c_bg->ms_bgSpriteRenderer = main;
  auto* wings = bg->add<BackgroundWings>();
  wings->source = main;
  wings->pictures = c_bg->ms_bgSprite;
  for (int i = 0; i < art::kBackgroundCount; ++i) wings->wing_pictures.push_back(Resources::sprite(art::kBackgroundWingSprite[i]));
  // The wing joins the background's right edge with its left edge and its left edge with its
  // right edge, so both sides show it as it is.
  const float centre = (art::kBackgroundWidth + art::kBackgroundWingWidth) / 2;
  for (int side : {-1, 1}) {
    GameObject* w = ctx.world.create("BackgroundWing", bg);
    w->transform.local_position = {side * centre, 0, 0};
    wings->wings.push_back(add_renderer(w, wings->wing_pictures.front(), sorting::kBackground, 0));
  }
}

}  // namespace

void build_hand(SceneContext& ctx) {
  World& w = ctx.world;

  w.create("SpriteNail")->add<C_SpriteNail>();
  build_background(ctx);

  const Vec3 stage_pos = stage_position();
  GameObject* stage = w.create("HandStage", ctx.workshop);
  stage->transform.local_position = stage_pos;
  stage->transform.local_scale = {kStageScale, kStageScale, 1};
  auto* constructor = stage->add<C_HandConstructor>();
  auto* form = stage->add<C_NailForm>();
  ctx.hand = constructor;
  if (ctx.manager) ctx.manager->c_hand = constructor;
  if (ctx.ui) ctx.ui->c_hand = constructor;

  GameObject* hand = w.create("Hand", stage);
  hand->transform.local_position = C_HandConstructor::kRestPosition;
  auto* hand_renderer = add_renderer(hand, Resources::sprite(art::kHandSprite), sorting::kStage, kOrderHand);
  auto* skin = hand->add<C_HandColor>();
  skin->mc_handColor = {Color::hex(0xF7D9C8), Color::hex(0xE8B592), Color::hex(0xC68A62), Color::hex(0x8D5A3F)};
  hand_renderer->color = skin->mc_handColor.front();
  // The skin art is near white and takes its colour from the tint, so the shared skin colour
  // starts as the hand's own: a close-up finger opened before any skin choice matches the hand.
  if (ctx.variable) ctx.variable->mc_handColor = hand_renderer->color;
  auto* animator = hand->add<Animator>();
  animator->controller = hand_controller(stage_pos);

  for (int k = 0; k < art::kFingerCount; ++k) {
    const Vec3 at{art::kHandNailCentre[k].x, art::kHandNailCentre[k].y, -0.01f};
    const Quat turn = Quat::about_z_degrees(art::kHandNailRotationDeg[k]);
    GameObject* nail = w.create("HandNail_" + std::to_string(k), hand);
    nail->transform.local_position = at;
    nail->transform.local_rotation = turn;
    const float s = art::kHandNailScale[k];
    nail->transform.local_scale = {s, s, 1};
    // The shape in force at scene start is 0; the library hands out these same cached sprites.
    form->ms_fingerNail[k] = add_renderer(w.create("Nail", nail), Resources::sprite(nail_path(k, "Nail", 0)),
                                          sorting::kStage, kOrderNail);
    form->ms_fingerColor[k] = add_renderer(w.create("Color", nail), Resources::sprite(nail_path(k, "Color", 0)),
                                           sorting::kStage, kOrderColor);
    form->ms_fingerGlare[k] = add_renderer(w.create("Glare", nail), Resources::sprite(nail_path(k, "Glare", 0)),
                                           sorting::kStage, kOrderGlare);

    GameObject* button = w.create("FingerButton_" + std::to_string(k), hand);
    button->transform.local_position = at;
    button->transform.local_rotation = turn;
  }

  constructor->mg_hand = hand;
  constructor->mt_handTransform = &hand->transform;
  constructor->ma_handAnimation = animator;
  // Key 0 of each return curve is the rest pose; key 1 is rewritten before every return.
  constructor->ac_muveX = Curve::ease(0, C_HandConstructor::kRestPosition.x, 1, C_HandConstructor::kRestPosition.x);
  constructor->ac_muveY = Curve::ease(0, C_HandConstructor::kRestPosition.y, 1, C_HandConstructor::kRestPosition.y);
  constructor->ac_scale = Curve::ease(0, 1, 1, 1);
  constructor->ac_rotate = Curve::ease(0, 0, 1, 0);
  // Out: from rest down past the bottom edge of the screen.
  constructor->ac_gallary = Curve::ease(0, C_HandConstructor::kRestPosition.y, 1, -1.6f);
}
