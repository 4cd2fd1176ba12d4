// Scene part: the main camera, the shared game state with its palette and button curves, the
// game manager with the fade layer, the step controller with its anchors, saved progress and
// analytics, advertising and consent.
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "scene/scene.h"
#include "services/AdsPlugin.h"
#include "services/AnalyticsController.h"
#include "services/AttributionAnalytics.h"
#include "services/GDPR.h"
#include "services/MetricsController.h"
#include "services/Save.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {
// A plain white square one world unit across, tinted by its renderer.
SpritePtr white_square() {
  // Four pixels at four pixels per unit give one unit, so a renderer's scale is also its size in
  // units.
  TexturePtr t = Texture::create(4, 4, "white");
  for (auto& b : t->pixels().rgba) b = 255;
  t->mark_dirty();
  return Sprite::from_texture(t, 4, {0.5f, 0.5f});
}
}  // namespace

// Fills the shared context that the later parts read, so it has to run first: the camera,
// workshop, menu, anchors, variable, manager and ui pointers are null until then.
void build_shell(SceneContext& ctx) {
  World& w = ctx.world;

  ctx.camera = w.create("Main Camera");
  ctx.camera->tag = "MainCamera";
  ctx.camera->transform.local_position = {0, 0, -10};
  Camera* cam = ctx.camera->add<Camera>();
  cam->orthographic_size = 1;
  cam->clear_color = Color::hex(0xFFE4F0);

  GameObject* services = w.create("Services");
  services->add<Save>();
  GameObject* analytics = w.create("Analytics", services);
  auto* metrics = analytics->add<MetricsController>();
  auto* attribution = analytics->add<AttributionAnalytics>();
  auto* controller = analytics->add<AnalyticsController>();
  // The controller's awake initialises whatever this list holds at that moment, so both backends
  // must be in it by then; the metrics backend comes first in initialisation and delivery.
  controller->analyticsEvents = {Ref<AnalyticsEvents>(metrics), Ref<AnalyticsEvents>(attribution)};
  // A duplicate facade destroys its whole game object, and this one also carries Save and GDPR.
  services->add<AdsPlugin>();
  services->add<GDPR>();

  GameObject* state = w.create("Variable");
  ctx.variable = state->add<C_Variable>();
  ctx.variable->_color = {
      Color::hex(0xFF4F8B), Color::hex(0xFF8FB8), Color::hex(0xE0245E), Color::hex(0xB04DF0),
      Color::hex(0x7B61FF), Color::hex(0x3FA7F5), Color::hex(0x2CC7B5), Color::hex(0x6BD66B),
      Color::hex(0xFFD23F), Color::hex(0xFF9F43), Color::hex(0xFFFFFF), Color::hex(0x2B2B3A),
  };
  // Read as time and value, the keys grow from 0, overshoot to 1.15 at 0.6 and settle at 1.
  ctx.variable->ac_scaleFinger[0] = Curve{{0, 0, 0, 3}, {0.6f, 1.15f, 0, 0}, {1, 1, 0, 0}};  // pop in
  // Starts at 1, where the curve above ends, so one can follow the other without a jump; it swells
  // to 1.15 at 0.4 before shrinking to 0.
  ctx.variable->ac_scaleFinger[1] = Curve{{0, 1, 0, 0}, {0.4f, 1.15f, 0, 0}, {1, 0, -2, 0}};  // fade out
  ctx.variable->mc_handColor = Color::white();

  GameObject* manager = w.create("GameManager");
  ctx.manager = manager->add<C_GameMananger>();
  manager->add<SetupFrameRate>();

  ctx.workshop = w.create("Workshop");
  ctx.manager->mg_bgGame = ctx.workshop;

  GameObject* preloader = w.create("Preloader");
  GameObject* overlay = w.create("Overlay", preloader);
  overlay->transform.local_position = {0, 0, -9};  // nearest to the camera
  overlay->transform.local_scale = {40, 40, 1};    // covers any screen shape
  auto* overlay_renderer = overlay->add<SpriteRenderer>();
  overlay_renderer->sprite = white_square();
  // Zero alpha keeps the layer invisible until something raises it, although it is sorted above
  // the menu (100 against 40).
  overlay_renderer->color = {0, 0, 0, 0};
  overlay_renderer->sorting_layer = sorting::kFade;
  ctx.manager->mh_preloader = preloader;
  ctx.manager->mh_spriteRenderer = overlay_renderer;

  GameObject* steps = w.create("UIController");
  ctx.ui = steps->add<C_UIController>();
  ctx.left_anchor = w.create("LeftAnchor");
  ctx.right_anchor = w.create("RightAnchor");
  ctx.down_anchor = w.create("DownAnchor");
  // Controller and context share the same three objects, so a child attached through the context
  // follows its anchor wherever the controller moves it.
  ctx.ui->mt_leftAnchor = ctx.left_anchor;
  ctx.ui->mt_rightAnchor = ctx.right_anchor;
  ctx.ui->mt_downAnchor = ctx.down_anchor;

  ctx.menu = w.create("Menu");
}
