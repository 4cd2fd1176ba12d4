// Scene part: the finger buttons on the hand (two pulsing markers each), the five close-up
// fingers with their nail layers, the places on the hand that receive each finger's decoration,
// and the finger controller.
#include "art_layout.h"
#include "engine/physics/collider.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "hand/C_ButtonFinger.h"
#include "hand/C_Finger.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Draw.h"
#include "nailart/C_Instrument.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/workshop_buttons.h"

using namespace eng;

namespace {
SpriteRenderer* renderer_on(GameObject* go, const char* sprite, int layer, int order) {
  auto* r = go->add<SpriteRenderer>();
  if (sprite) r->sprite = Resources::sprite(sprite);
  r->sorting_layer = layer;
  r->order = order;
  return r;
}

// A finger button sits on the hand's nail place "FingerButton_<id>" (made by the hand part).
C_ButtonFinger* make_finger_button(SceneContext& ctx, int id, C_MG_FingerController* fc) {
  GameObject* place = ctx.world.find_by_name("FingerButton_" + std::to_string(id));
  if (!place) place = ctx.world.create("FingerButton_" + std::to_string(id), ctx.workshop);
  auto* button = place->add<C_ButtonFinger>();
  button->_idFinger = id;
  auto* area = place->add<BoxCollider2D>();
  area->size = {0.16f, 0.2f};  // a child's fingertip-sized target around the nail
  const char* sprites[2] = {art::kMarkerRingSprite, art::kMarkerSparkleSprite};
  for (int m = 0; m < 2; ++m) {
    GameObject* marker = ctx.world.create("Marker_" + std::to_string(m), place);
    marker->transform.local_position = {0, 0, -0.05f - 0.01f * static_cast<float>(m)};
    marker->transform.local_scale = {0, 0, 1};
    renderer_on(marker, sprites[m], sorting::kStage, 50 + m);
    button->mt_fingerTarget[static_cast<size_t>(m)] = marker;
  }
  // Where this finger's decoration lands on the hand: the nail's centre, at the nail's size.
  GameObject* decor_place = ctx.world.create("DecorPlace_" + std::to_string(id), place);
  decor_place->transform.local_scale = {art::kHandNailScale[id], art::kHandNailScale[id], 1};
  fc->mt_decorParent[static_cast<size_t>(id)] = decor_place;
  return button;
}

void make_close_up(SceneContext& ctx, int id, C_MG_FingerController* fc, C_Draw* draw) {
  GameObject* finger = ctx.world.create("Finger_" + std::to_string(id), ctx.workshop);
  finger->transform.local_position = {0, -3.2f, -5};
  auto* f = finger->add<C_Finger>();
  f->ac_muveFinger = Curve::ease(0, -3.2f, 1, -1);  // from below the screen to the work place
  f->ms_fingerColorTail = renderer_on(finger, art::kCloseUpFingerSprite[id], sorting::kCloseUp, 0);

  GameObject* nail = ctx.world.create("Nail_" + std::to_string(id), finger);
  nail->transform.local_position = {art::kCloseUpNailCentre[id].x, art::kCloseUpNailCentre[id].y, -0.01f};
  f->ms_fingerNail = renderer_on(nail, nullptr, sorting::kCloseUp, 1);
  GameObject* lacquer = ctx.world.create("Lacquer", nail);
  lacquer->transform.local_position = {0, 0, -0.001f};
  f->ms_fingerColor = renderer_on(lacquer, nullptr, sorting::kCloseUp, 2);
  GameObject* glare = ctx.world.create("Glare", nail);
  glare->transform.local_position = {0, 0, -0.002f};
  f->ms_fingerGlare = renderer_on(glare, nullptr, sorting::kCloseUp, 3);
  // The rhinestones' drop target (its polygon collider comes when the finger first arrives).
  nail->tag = "Nail";
  nail->layer = 8;
  nail->set_active(false);
  f->mg_nail = nail;
  f->mt_nailTransform = nail;

  f->c_draw = draw;
  draw->mt_transformNail.push_back(nail);
  fc->c_finger[static_cast<size_t>(id)] = f;
  fc->mg_fingers[static_cast<size_t>(id)] = finger;
}
}  // namespace

void build_fingers(SceneContext& ctx) {
  GameObject* controller = ctx.world.create("FingerController", ctx.workshop);
  auto* fc = controller->add<C_MG_FingerController>();
  if (ctx.manager) ctx.manager->c_fingers = fc;
  if (ctx.next) ctx.next->c_fingers = fc;
  // The painting controller and the ornament buttons' relay to it.
  auto* draw = ctx.world.create("Draw", ctx.workshop)->add<C_Draw>();
  draw->c_saund = ctx.sound;
  fc->c_draw = draw;
  if (ctx.manager) ctx.manager->c_draw = draw;
  auto* ornament = ctx.world.create("Ornament", ctx.workshop)->add<C_Ornament>();
  ornament->c_draw = draw;
  fc->c_ornament = ornament;
  for (int id = 0; id < 5; ++id) {
    C_ButtonFinger* b = make_finger_button(ctx, id, fc);
    if (ctx.hand) ctx.hand->c_buttonFinger[static_cast<size_t>(id)] = b;
    make_close_up(ctx, id, fc, draw);
  }
  fc->mg_ornament = ctx.world.create("OrnamentStage", ctx.workshop);
  fc->mg_decor = ctx.world.create("DecorStage", ctx.workshop);
}
