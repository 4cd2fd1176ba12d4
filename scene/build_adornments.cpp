// Scene part: what the child puts on the whole hand at set-up. The henna pattern lies on the back
// of the hand (its area in the hand's units, so it moves with the hand); the ring controller holds
// one template per ring kind, computes each kind's pose on every finger from where the art puts
// the fingers, and puts a ring target on each finger. The step-3 and step-4 panel items that
// build_panels laid out are bound here ("HandItem_<k>" after the skin colours, "RingItem_<k>"),
// the last item of each row being its remove item.
//
// Objects under the hand:
//   Mehndi                 C_Mehndi, its renderer (sized) and box collider, over the skin
//   Rings                  C_Ring; the worn rings are its children
//     RingTemplate_<k>     hidden: the look of ring kind k
//   RingButton_<f>         C_ButtonRing on finger f, box collider, Marker_0 and Marker_1
#include <cmath>
#include <string>

#include "art_layout.h"
#include "engine/physics/collider.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_Mehndi.h"
#include "hand/C_Ring.h"
#include "scene/scene.h"
#include "shell/C_UIController.h"

using namespace eng;

namespace {

// Sorting orders within kStage, between the skin (0) and the nails (10 and up).
constexpr int kOrderHenna = 1;
constexpr int kOrderRing = 5;
constexpr int kOrderMarker = 50;
constexpr Vec2 kRingTarget{0.19f, 0.14f};  // a child's fingertip across the ring's place

ui::Button* item(World& w, const std::string& name) {
  GameObject* go = w.find_by_name(name);
  return go ? go->get<ui::Button>() : nullptr;
}

C_Mehndi* build_mehndi(World& w, GameObject* hand) {
  GameObject* go = w.create("Mehndi", hand);
  go->transform.local_position = {0, 0, -0.005f};
  auto* r = go->add<SpriteRenderer>();
  r->draw_mode = SpriteRenderer::DrawMode::Sized;
  r->sorting_layer = sorting::kStage;
  r->order = kOrderHenna;
  go->add<BoxCollider2D>();
  auto* m = go->add<C_Mehndi>();
  for (int k = 0; k < art::kHennaCount; ++k)
    m->mehndis.push_back({Resources::sprite(art::kHennaSprite[k]),
                          {art::kHennaSize[k].x, art::kHennaSize[k].y},
                          {art::kHennaMinOffset[k].x, art::kHennaMinOffset[k].y},
                          {art::kHennaMaxOffset[k].x, art::kHennaMaxOffset[k].y}});
  m->f_DisableMehndi();  // nothing shows before the start-up runs f_Init
  return m;
}

// Kind k on finger f: on the finger's ring place, moved along the finger by the kind's lift, turned
// with the finger and scaled to the finger's width.
RingSettings ring_kind(GameObject* tmpl, int k) {
  RingSettings s;
  s.ringPrefab = tmpl;
  for (int f = 0; f < art::kFingerCount; ++f) {
    const float a = art::kHandRingRotationDeg[f] * 3.14159265358979f / 180.f;
    const float lift = art::kRingKindLift[k];
    const auto i = static_cast<size_t>(f);
    s.position[i] = {art::kHandRingCentre[f].x - std::sin(a) * lift, art::kHandRingCentre[f].y + std::cos(a) * lift,
                     -0.02f};
    s.rotation[i] = Quat::about_z_degrees(art::kHandRingRotationDeg[f]);
    const float scale = art::kHandRingWidth[f] * art::kRingKindFit[k] / art::kRingBandWidth;
    s.scale[i] = {scale, scale, 1};
  }
  return s;
}

C_ButtonRing* ring_target(World& w, GameObject* hand, int f, C_Ring* ring) {
  GameObject* go = w.create("RingButton_" + std::to_string(f), hand);
  go->transform.local_position = {art::kHandRingCentre[f].x, art::kHandRingCentre[f].y, -0.03f};
  go->transform.local_rotation = Quat::about_z_degrees(art::kHandRingRotationDeg[f]);
  go->add<BoxCollider2D>()->size = kRingTarget;
  auto* b = go->add<C_ButtonRing>();
  b->_idFinger = f;
  b->c_Ring = ring;
  const char* sprites[2] = {art::kMarkerRingSprite, art::kMarkerSparkleSprite};
  for (int m = 0; m < 2; ++m) {
    GameObject* marker = w.create("Marker_" + std::to_string(m), go);
    marker->transform.local_position = {0, 0, -0.01f * static_cast<float>(m + 1)};
    marker->transform.local_scale = {0, 0, 1};
    auto* r = marker->add<SpriteRenderer>();
    r->sprite = Resources::sprite(sprites[m]);
    r->sorting_layer = sorting::kStage;
    r->order = kOrderMarker + m;
    b->mt_fingerTarget[static_cast<size_t>(m)] = marker;
  }
  return b;
}

C_Ring* build_rings(World& w, GameObject* hand) {
  GameObject* holder = w.create("Rings", hand);
  auto* ring = holder->add<C_Ring>();
  for (int k = 0; k < art::kRingKindCount; ++k) {
    GameObject* tmpl = w.create("RingTemplate_" + std::to_string(k), holder);
    tmpl->set_active(false);
    auto* r = tmpl->add<SpriteRenderer>();
    r->sprite = Resources::sprite(art::kRingSprite[k]);
    r->sorting_layer = sorting::kStage;
    r->order = kOrderRing;
    ring->ringsSettings.push_back(ring_kind(tmpl, k));
  }
  for (int f = 0; f < art::kFingerCount; ++f) ring->c_ButtonRings.push_back(ring_target(w, hand, f, ring));
  return ring;
}

// Items <prefix><first> .. <prefix><first + count - 1> choose 0 .. count - 1; the one after them
// removes.
template <class C>
void bind_row(World& w, const std::string& prefix, int first, int count, Ref<C> c, void (C::*choose)(int),
              void (C::*remove)()) {
  for (int k = 0; k <= count; ++k)
    if (ui::Button* b = item(w, prefix + std::to_string(first + k)))
      b->on_tap = [c, k, count, choose, remove] {
        if (!c) return;
        if (k < count)
          (c.get()->*choose)(k);
        else
          (c.get()->*remove)();
      };
}

}  // namespace

void build_adornments(SceneContext& ctx) {
  World& w = ctx.world;
  GameObject* hand = ctx.hand ? ctx.hand->mg_hand.get() : nullptr;
  if (!hand) return;
  const Ref<C_Mehndi> mehndi = build_mehndi(w, hand);
  const Ref<C_Ring> ring = build_rings(w, hand);
  if (ctx.ui) ctx.ui->c_ring = ring.get();

  // Step 3: the skin colours come first, then one item per pattern and the remove item.
  bind_row(w, "HandItem_", kHennaFirstItem, art::kHennaCount, mehndi, &C_Mehndi::f_ChoiseMehndi,
           &C_Mehndi::f_DisableMehndi);
  // Step 4: one item per ring kind, then the remove item.
  bind_row(w, "RingItem_", 0, art::kRingKindCount, ring, &C_Ring::SelectRing, &C_Ring::RemoveRing);
}
