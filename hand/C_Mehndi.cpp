// Henna pattern: choosing, removing, and the clamped drag of the henna step. Leans on the main
// camera for touch positions and on the 2D point query for what lies under a press.
#include "hand/C_Mehndi.h"

#include <cassert>

#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "shell/C_Variable.h"

void C_Mehndi::f_Init() {
  if (!mc_this) mc_this = this;
  mehndiSpriteRenderer = game_object().get<eng::SpriteRenderer>();
  boxCollider = game_object().get<eng::BoxCollider2D>();
  // Starts hidden and empty whatever sprite the scene authored, and needs the two references taken
  // above.
  f_DisableMehndi();
}

void C_Mehndi::f_DisableMehndi() {
  // Clearing the selection stops on_drag and lets f_ChoiseMehndi accept the same pattern again,
  // which it would otherwise take as already shown.
  selectedMehndi = nullptr;
  if (eng::SpriteRenderer* r = mehndiSpriteRenderer.get()) {
    r->set_enabled(false);
    r->sprite = nullptr;
    r->size = {0, 0};
  }
  if (eng::BoxCollider2D* c = boxCollider.get()) {
    c->set_enabled(false);
    c->size = {0, 0};
  }
}

// Needs a selected pattern, which both callers make sure of. The offsets are in the parent's space
// and come out in world space, or are used as they are without a parent. The clamp in on_drag
// relies on a staying below b on both axes.
void C_Mehndi::area(eng::Vec3& a, eng::Vec3& b) const {
  const eng::Transform* parent = transform().parent();
  const eng::Vec3 lo{selectedMehndi->minOffset.x, selectedMehndi->minOffset.y, 0};
  const eng::Vec3 hi{selectedMehndi->maxOffset.x, selectedMehndi->maxOffset.y, 0};
  a = parent ? parent->transform_point(lo) : lo;
  b = parent ? parent->transform_point(hi) : hi;
}

void C_Mehndi::set_world_xy(float x, float y) {
  eng::Transform& t = transform();
  t.set_position({x, y, t.position().z});
}

void C_Mehndi::f_ChoiseMehndi(int _id) {
  assert(_id >= 0 && static_cast<size_t>(_id) < mehndis.size() && "C_Mehndi: offer only authored pattern ids");
  if (_id < 0 || static_cast<size_t>(_id) >= mehndis.size()) return;
  const Mehndi& m = mehndis[static_cast<size_t>(_id)];
  // Choosing the pattern already shown keeps the place it was dragged to. The selection is a
  // pointer into mehndis, so the entries must not move while one is selected.
  if (&m == selectedMehndi) return;
  selectedMehndi = &m;
  if (eng::SpriteRenderer* r = mehndiSpriteRenderer.get()) {
    if (!r->enabled()) r->set_enabled(true);
    r->sprite = m.sprite;
    r->size = m.size;
  }
  if (eng::BoxCollider2D* c = boxCollider.get()) {
    if (!c->enabled()) c->set_enabled(true);
    c->size = m.size;
  }
  eng::Vec3 a, b;
  area(a, b);
  // A new pattern starts in the middle of its area: with x from -1 to 3 it lands on -1 + 4 * 0.5 =
  // 1.
  set_world_xy(a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f);
}

namespace {
// Returns false, leaving out untouched, when there is no main camera or no touch.
bool touch_world(eng::Vec2& out) {
  const eng::Camera* cam = eng::Camera::main();
  if (!cam || eng::Input::touch_count() == 0) return false;
  const eng::Vec2 p = eng::Input::touch().position;
  const eng::Vec3 w = cam->screen_to_world({p.x, p.y, 0});
  out = {w.x, w.y};
  return true;
}
}  // namespace

void C_Mehndi::on_press() {
  if (game_state().m_idStepLevel != kHennaStep) return;
  eng::Vec2 p;
  if (!touch_world(p)) return;
  const eng::Hit2D hit = eng::physics2d::raycast(p);
  // A drag has to begin with a press that hits the pattern; on_drag ignores movement until this
  // flag is set.
  if (hit && hit.object->name == game_object().name) _activ = true;
}

void C_Mehndi::on_drag() {
  if (game_state().m_idStepLevel != kHennaStep || !_activ || !selectedMehndi) return;
  eng::Vec2 p;
  if (!touch_world(p)) return;
  eng::Vec3 a, b;
  area(a, b);
  // Each axis is clamped by itself, so a finger outside the area slides the pattern along the
  // edge: with x from -1 to 3, a touch at 5 gives 3. The pattern's origin goes to the touch point,
  // with no grab offset kept.
  const float x = p.x < a.x ? a.x : (p.x > b.x ? b.x : p.x);
  const float y = p.y < a.y ? a.y : (p.y > b.y ? b.y : p.y);
  set_world_xy(x, y);
}
