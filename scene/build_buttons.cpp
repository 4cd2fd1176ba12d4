// Scene part: the sound manager with its four sources (the music starts on the menu tune), and
// the workshop's navigation buttons under the screen anchors.
#include "art_layout.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "scene/scene.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_UIController.h"
#include "shell/workshop_buttons.h"

using namespace eng;

namespace {
template <class B>
B* make_button(SceneContext& ctx, const char* name, GameObject* anchor, float y, const char* sprite) {
  GameObject* go = ctx.world.create(name, anchor);
  go->transform.local_position = {0, y, 0};
  auto* r = go->add<SpriteRenderer>();
  r->sprite = Resources::sprite(sprite);
  r->sorting_layer = sorting::kUi;
  auto* box = go->add<BoxCollider2D>();
  box->size = {0.22f, 0.22f};  // about 140 reference pixels: an easy target
  B* b = go->add<B>();
  b->mg_stage = ctx.workshop;  // they hang under the screen anchors, outside the workshop's tree
  // Authored off screen at the parked x; the step controller parks Back, Home and Next again
  // when it starts, and nothing ever parks the photo button.
  go->transform.local_position.x = b->def().park;
  return b;
}
}  // namespace

void build_buttons(SceneContext& ctx) {
  World& w = ctx.world;
  GameObject* sound = w.create("SoundManager");
  auto* mgr = sound->add<C_SaundMananger>();
  ctx.sound = mgr;
  auto source = [&](const char* name) {
    GameObject* go = w.create(name, sound);
    return go->add<AudioSource>();
  };
  AudioSource* bg = source("Music");
  bg->clip = AudioClip::load(C_SaundMananger::kBgPaths[0]);
  bg->loop = true;
  bg->play_on_awake = true;
  mgr->ma_bg = bg;
  mgr->ma_ui = source("Clicks");
  mgr->ma_other = source("Effects");
  AudioSource* loop = source("EffectLoop");
  loop->loop = true;
  mgr->ma_otherLoop = loop;

  C_UIController* ui = ctx.ui;
  ui->c_buttonBack = make_button<C_ButtonBack>(ctx, "ButtonBack", ctx.left_anchor, -0.16f, art::kBackButton);
  ui->c_buttonHome = make_button<C_ButtonHome>(ctx, "ButtonHome", ctx.left_anchor, -0.16f, art::kHomeButton);
  ctx.next = make_button<C_ButtonNext>(ctx, "ButtonNext", ctx.right_anchor, -0.16f, art::kNextButton);
  ui->c_buttonNext = ctx.next;
  ui->c_buttonPhoto =
      make_button<C_ButtonPhoto>(ctx, "ButtonPhoto", ctx.right_anchor, -0.42f, art::kPhotoButton);
}
