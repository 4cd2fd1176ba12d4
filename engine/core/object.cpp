// Transforms, components and objects: hierarchy maths, activation and task forwarding.
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

// World poses are computed by walking the parent links on every call and nothing is cached, so a
// change to an ancestor shows in its descendants at the next read. Setters go the other way and
// turn a world value into one relative to the parent. Changes of parent, active flag or enabled
// flag compare the effective state before and after, and call into the world only when it really
// changed. Task calls are forwarded to the world, while the entries stay in the component.
bool object_alive(ObjectId id) {
  World* w = World::current();
  return w && w->alive(id);
}

// ---- Transform ----

ObjectId Transform::object_id() const { return owner_->id(); }

Mat4 Transform::world_matrix() const {
  Mat4 m = local_matrix();
  // Each ancestor multiplies from the left, so a point passes through its own local matrix first
  // and the root's last.
  for (const Transform* p = parent_; p; p = p->parent_) m = p->local_matrix() * m;
  return m;
}

void Transform::set_position(Vec3 world) {
  local_position = parent_ ? parent_->world_matrix().inverse_affine().transform_point(world) : world;
}

Quat Transform::rotation() const {
  Quat q = local_rotation;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->local_rotation * q;
  return q;
}

void Transform::set_rotation(Quat world) {
  local_rotation = parent_ ? (parent_->rotation().conjugate() * world).normalized() : world;
}

Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale;
  for (const Transform* p = parent_; p; p = p->parent_) s = scale3(s, p->local_scale);
  return s;
}

void Transform::set_parent(Transform* p, bool keep_world) {
  if (p == parent_) return;
  // Meeting this object on the way up from the new parent would close a loop, and the walks over
  // parent_ would then never end.
  for (Transform* a = p; a; a = a->parent_)
    assert(a != this && "set_parent: an object cannot become its own descendant");
  const bool was_active = owner_->active_in_hierarchy();
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  // The world pose has to be read while the old parent is still linked, because it is derived from
  // that chain.
  if (keep_world) {
    wp = position();
    wr = rotation();
    ws = lossy_scale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (keep_world) {
    local_position = wp;
    local_rotation = wr;
    local_scale = ws;
    if (p) {
      local_position = p->world_matrix().inverse_affine().transform_point(wp);
      local_rotation = (p->rotation().conjugate() * wr).normalized();
      const Vec3 ps = p->lossy_scale();
      // A world scale of 6 under a parent scale of 2 becomes 3 locally; a parent axis of 0 gives 0
      // instead of a division by zero.
      local_scale = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    }
  }
  const bool now_active = owner_->active_in_hierarchy();
  if (was_active != now_active) owner_->world().activate_tree(owner_, now_active);
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform; }
ObjectId Component::object_id() const { return owner_->id(); }

bool Component::is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

void Component::set_enabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // Under an inactive object only the flag changes; component_activated reads it when the object
  // becomes active.
  if (!owner_ || !owner_->active_in_hierarchy()) return;
  World& w = owner_->world();
  if (e)
    w.component_activated(this);
  else
    w.component_deactivated(this);
}

TaskId Component::start_task(std::string_view name, Task task) {
  return owner_->world().start_task(this, name, std::move(task));
}
void Component::stop_task(std::string_view name) { owner_->world().stop_task(this, name); }
void Component::stop_all_tasks() { owner_->world().stop_all_tasks(this); }
bool Component::task_running(TaskId id) const {
  // A cancelled task may still be listed while it runs to its next suspension, but it no longer
  // counts as running.
  for (auto& t : tasks_)
    if (t->id == id && !t->cancelled) return true;
  return false;
}
int Component::running_count(std::string_view name) const {
  int n = 0;
  for (auto& t : tasks_)
    if (t->name == name && !t->cancelled) ++n;
  return n;
}

// ---- GameObject ----

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* g = this; g; g = g->parent())
    if (!g->active_self_) return false;
  return true;
}

void GameObject::set_active(bool active) {
  if (active == active_self_) return;
  const bool before = active_in_hierarchy();
  active_self_ = active;
  // Below an inactive ancestor both values are false, so the flag is stored and no hook runs.
  const bool after = active_in_hierarchy();
  if (before != after) world_->activate_tree(this, after);
}

void GameObject::destroy() {
  if (destroy_pending_) return;
  destroy_pending_ = true;
  world_->pending_destroy_.push_back(id_);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  // The owner must be set before activation, since component_activated reads it and awake may use
  // it.
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (active_in_hierarchy()) world_->component_activated(raw);
}

GameObject* GameObject::find_child(std::string_view child_name) const {
  for (Transform* c : transform.children()) {
    // A child is tested before its own subtree, and that whole subtree before the next sibling.
    if (c->game_object().name == child_name) return &c->game_object();
    if (GameObject* g = c->game_object().find_child(child_name)) return g;
  }
  return nullptr;
}

}  // namespace eng
