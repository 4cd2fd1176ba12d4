// Scene part: the character presenter under the workshop root, with its variants (skeletons and
// animation names, places, skin colours, sorting tags, gallery icons from art_layout.h), the
// backdrop behind it, its sparkles and the confetti of the celebration. Wired to the step
// controller (which hides it when step 0 ends) and the game manager (celebration and hiding).
//
//   Character                    Character (made inactive, wired, then shown: its greeting starts)
//     CharacterBackground        the menu's soft sky over the whole screen (sorting kBackground)
//     CharacterAnimation         SkeletonAnimation of the chosen variant (above the hand)
//     CharacterSparkles          ParticleEmitter: sparkles over the stage
//     Confetti                   SkeletonAnimation: the burst, played once
#include <algorithm>
#include <memory>

#include "art_layout.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/platform/screen.h"
#include "engine/render/particles.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "hand/C_HandColor.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/Character.h"

using namespace eng;

namespace {
constexpr int kOrderCharacter = 50;  // within kStage: above the hand and its nails
constexpr int kOrderSparkles = 60;
constexpr int kOrderConfetti = 70;
constexpr float kBackdropWidth = 1.125f, kBackdropHeight = 2.f;  // the menu sky, world units at scale 1
}  // namespace

void build_character(SceneContext& ctx) {
  World& w = ctx.world;
  GameObject* root = w.create("Character", ctx.workshop);
  root->set_active(false);  // its greeting starts when it is shown, once wired
  auto* character = root->add<Character>();

  // The character is drawn for a 9:16 screen; a narrower one (a tall phone) gets it smaller and
  // nearer the middle, so its raised arms and its greeting stay inside the screen.
  const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
  const float fit = std::min(1.f, aspect / (9.f / 16.f));

  for (int i = 0; i < art::kCharacterCount; ++i) {
    CharacterVariant::Def d;
    d.characterAnimationSkeleton = SkeletonData::load(art::kCharacterSkeleton[i]);
    d.selectionAnimationName = art::kCharacterGreeting;
    d.finalAnimationName = art::kCharacterFinal;
    d.animationPosition = {art::kCharacterGreetPosition.x * fit, art::kCharacterGreetPosition.y, -0.2f};
    d.skinColor = {art::kCharacterSkin[i][0], art::kCharacterSkin[i][1], art::kCharacterSkin[i][2], 1};
    d.screenshotSaveSortingTag = art::kCharacterTag[i];
    d.screenshotsGalleryIcon = Resources::texture(art::kGalleryIconSprite[i]);  // the gallery's portrait
    character->characterVariants.push_back(std::make_shared<CharacterVariant>(std::move(d)));
  }

  GameObject* bg = w.create("CharacterBackground", root);
  const float cover = std::max(1.f, 2 * aspect / kBackdropWidth);
  bg->transform.local_position = {0, 0, 4.9f};
  bg->transform.local_scale = {cover, cover * 2 / kBackdropHeight, 1};
  auto* bg_renderer = bg->add<SpriteRenderer>();
  bg_renderer->sprite = Resources::sprite(art::kMenuBackgroundSprite);  // the menu's soft sky, already loaded
  bg_renderer->sorting_layer = sorting::kBackground;
  bg_renderer->order = 1;  // over the workshop background
  character->background = bg;

  GameObject* anim = w.create("CharacterAnimation", root);
  anim->transform.local_scale = {fit, fit, 1};
  auto* skeleton = anim->add<SkeletonAnimation>();
  skeleton->sorting_layer = sorting::kStage;
  skeleton->order = kOrderCharacter;
  character->skeletonAnimation = skeleton;

  GameObject* sparkles = w.create("CharacterSparkles", root);
  sparkles->transform.local_position = {0, -0.15f, -0.3f};
  auto* p = sparkles->add<ParticleEmitter>();
  p->sprite = Resources::sprite(art::kMarkerSparkleSprite);
  p->play_on_awake = false;
  p->rate = 6;
  p->lifetime = 1.4f;
  p->lifetime_spread = 0.3f;
  p->emit_radius = 0.55f;
  p->speed_min = 0.02f;
  p->speed_max = 0.08f;
  p->size_start = 0.075f;
  p->size_end = 0.015f;
  p->color_start = Color::hex(0xFFF4C2);
  p->color_end = Color::hex(0xFFB3D9, 0);
  p->spin_min = -90;
  p->spin_max = 90;
  p->max_particles = 40;
  p->sorting_layer = sorting::kStage;
  p->order = kOrderSparkles;
  character->particleSystem = p;

  GameObject* confetti = w.create("Confetti", root);
  confetti->transform.local_position = {0, 0.2f, -0.4f};  // bursts above the celebrating character
  auto* burst = confetti->add<SkeletonAnimation>();
  burst->skeleton_data = SkeletonData::load(art::kConfettiSkeleton);
  burst->animation_name = art::kConfettiBurst;
  burst->loop = false;
  burst->sorting_layer = sorting::kStage;
  burst->order = kOrderConfetti;
  character->confettiAnimation = burst;

  character->handColor = w.find_component<C_HandColor>();
  ctx.character = character;
  if (ctx.ui) ctx.ui->character = character;
  if (ctx.manager) ctx.manager->character = character;
  root->set_active(true);
}
