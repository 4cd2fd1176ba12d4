// Stickers and rhinestones: picks, drags and the landing test on release.
#include "nailart/C_Decor.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Draw.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"

namespace {
// A press picks a decoration up again only while the shared step level equals its own number here,
// so a sticker cannot be lifted during the rhinestone step or the other way round.
constexpr int kStickerStep = 10, kRhinestoneStep = 11;
// A missed sticker drop uses this as a world position, while park_sticker_local writes it as a
// local one.
const eng::Vec3 kParked{0, -3, 0};  // x and y; depth is kept
}  // namespace

// ---- shared ---------------------------------------------------------------------------------

void C_DecorBase::click(int id) const {
  if (C_SaundMananger* s = c_saund.get()) s->f_Clik(id);
}

void C_DecorBase::show(int id) {
  eng::SpriteRenderer* r = ms_spriteRenderer.get();
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (r && lib) r->sprite = lib->f_DecorSprite(id);
}

// The zero direction gives the ray nowhere to travel, so the point `at` itself is tested. mr_hit
// is overwritten on every call, hit or miss, and C_DecorMuve::f_RayUp reads the nail from it
// straight afterwards.
bool C_DecorBase::lands(eng::Vec2 at, float length, uint32_t layers) {
  mr_hit = eng::physics2d::raycast(at, {0, 0}, length, layers);
  return mr_hit && mr_hit.tag == "Nail";
}

// Only a decoration with _activ set follows the finger. Depth is kept, so dragging never changes
// what it is drawn in front of: a finger at world (0.4, 1.0) puts it at (0.4, 1.15) with its old
// z.
void C_DecorBase::on_drag() {
  if (!_activ || eng::Input::touch_count() == 0) return;
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const eng::Vec2 p = eng::Input::touch().position;
  const eng::Vec3 w = cam->screen_to_world({p.x, p.y, 0});
  eng::Transform& t = transform();
  t.set_position({w.x, w.y + kLift, t.position().z});
}

// ---- rhinestone -----------------------------------------------------------------------------

void C_DecorMuve::f_ActivDecorMuve(int _id) {
  // A copy's own parts (a template's links would still point into the template).
  ms_spriteRenderer = game_object().get<eng::SpriteRenderer>();
  mp_pressArea = game_object().get<eng::BoxPressArea3D>();
  mt_ray = game_object().find_child("Ray");
  show(_id);
  mt_trans = &game_object();
  _activ = true;
  if (C_MG_FingerController* fc = c_fingers.get()) fc->f_ClearWorkDecor();
  click(kClickPick);
  // A pick counts at once as a drop where the copy stands: it hangs on the nail without any drag,
  // or is destroyed if no nail is there.
  f_RayUp();
}

// Runs after a pick and after every release. Without a Ray child the stone's own position is
// tested instead.
void C_DecorMuve::f_RayUp() {
  _activ = false;
  const eng::GameObject* ray = mt_ray.get();
  const eng::Vec3 at = ray ? ray->transform.position() : transform().position();
  if (!lands({at.x, at.y}, 1, kNailLayers)) {
    game_object().destroy();
    return;
  }
  click(kClickLand);
  eng::Transform& nail = mr_hit.object->transform;
  transform().set_parent(&nail, true);
  const float d = nail.position().z;
  const float e = c_fingers ? c_fingers->f_AddFingerWorkDecor(Link<DecorationPort>(this)) : 0;
  const eng::Vec3 p = transform().position();
  // Smaller z is nearer the viewer: a nail at z 5 with an offset e of 0 puts the stone at 4.8. The
  // finger controller supplies e, which is 0 when there is none.
  transform().set_position({p.x, p.y, d - kFront + e});
}

// Clearing _activ ends a drag in progress, and the disabled press area keeps a later press from
// starting another.
void C_DecorMuve::f_OffDecor() {
  _activ = false;
  if (eng::BoxPressArea3D* area = mp_pressArea.get()) area->set_enabled(false);
}

// The local position is saved before the change of parent and written back after it, so the stone
// keeps the offset it had on the old nail, while scale and rotation are reset.
void C_DecorMuve::f_SetNail(eng::Transform& _parent) {
  const eng::Vec3 local = transform().local_position;
  transform().set_parent(&_parent, false);
  transform().local_position = local;
  transform().local_scale = {1, 1, 1};
  transform().local_rotation = eng::Quat::identity();
}

void C_DecorMuve::f_Delited() { game_object().destroy(); }

void C_DecorMuve::on_press() {
  if (game_state().m_idStepLevel == kRhinestoneStep) _activ = true;
}

// ---- sticker --------------------------------------------------------------------------------

eng::Vec2 C_Nakleici::screen_position() const {
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return {};
  const eng::Vec3 s = cam->world_to_screen(transform().position());
  return {s.x, s.y};
}

void C_Nakleici::f_ActivDecorMuve(int _id) {
  m_id = _id;
  show(_id);
  if (eng::SpriteRenderer* r = ms_spriteRenderer.get()) r->set_enabled(true);
  mt_trans = &game_object();
  _activ = true;
  // The old stamp has to go before f_RayUp, which may stamp the new sticker at once; in the
  // reverse order the clear would follow the new stamp.
  if (C_Draw* d = c_draw.get()) d->f_ClearNakleici();
  click(kClickPick);
  f_RayUp(screen_position());
}

// The landing test uses the sticker's world position, while the stamp needs `_pos` in pixels.
// After a hit the object stays where it is with only its renderer off, so a press there can lift
// it again.
void C_Nakleici::f_RayUp(eng::Vec2 _pos) {
  _activ = false;
  const eng::Vec3 at = transform().position();
  if (lands({at.x, at.y}, INFINITY, eng::physics2d::kAllLayers)) {
    click(kClickLand);
    if (C_Draw* d = c_draw.get()) d->f_SetNakleici(m_id, _pos);
    if (eng::SpriteRenderer* r = ms_spriteRenderer.get()) r->set_enabled(false);
    return;
  }
  transform().set_position({kParked.x, kParked.y, at.z});
}

// Lifting a stamped sticker shows the loose picture again and clears the stamp, so the sticker is
// not seen twice.
void C_Nakleici::on_press() {
  if (game_state().m_idStepLevel != kStickerStep) return;
  if (eng::SpriteRenderer* r = ms_spriteRenderer.get()) r->set_enabled(true);
  if (C_Draw* d = c_draw.get()) d->f_ClearNakleici();
  _activ = true;
}

void C_Nakleici::on_release() { f_RayUp(screen_position()); }

// ---- the chooser ----------------------------------------------------------------------------

void C_Decor::park_sticker_local() {
  if (C_Nakleici* s = mg_nakleici.get()) {
    eng::Transform& t = s->transform();
    t.local_position = {kParked.x, kParked.y, t.local_position.z};
  }
}

void C_Decor::f_StartLevel() {
  park_sticker_local();
  if (!mc_this) mc_this = this;
  // The stone is forgotten, not destroyed: it stays on the finished finger, and the next
  // f_SetDecor has nothing to replace.
  mc_usedDecor = nullptr;
}

void C_Decor::f_SetNakleici(int _id) {
  C_Nakleici* s = mg_nakleici.get();
  if (!s) return;
  eng::Transform& t = s->transform();
  // The sticker is centred before f_ActivDecorMuve, because that call tests the landing at the
  // present position.
  t.local_position = {0, 0, t.local_position.z};
  s->game_object().set_active(true);
  s->f_ActivDecorMuve(_id);
}

void C_Decor::f_SetDecor(int _id) {
  park_sticker_local();
  const eng::GameObject* tmpl = mg_decor.get();
  if (!tmpl) return;
  eng::GameObject* copy = game_object().world().instantiate(*tmpl);
  copy->name = "Rhinestone";
  // The position must be set before f_ActivDecorMuve, which tests the landing point immediately.
  copy->transform.set_position({0, 0, 0});
  copy->transform.set_rotation(eng::Quat::identity());
  copy->set_active(true);
  C_DecorMuve* gem = copy->get<C_DecorMuve>();
  if (!gem) return;
  gem->f_ActivDecorMuve(_id);
  // Picking another rhinestone replaces the last one on this finger; stones from earlier fingers
  // are untouched because f_StartLevel cleared the reference.
  if (C_DecorMuve* old = mc_usedDecor.get()) old->f_Delited();
  mc_usedDecor = gem;
}
