// The world: object slots with generation serials, activation, the frame, the task scheduler,
// deferred destroys and scene reloads.
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace eng {
namespace {
// Objects live in slots and are addressed by index and serial, so a stale id simply fails its
// lookup. Activation walks the tree and calls component hooks, queueing first starts for run_frame
// to deliver. Each frame runs starts, input, updates, tasks, animation, rendering and end-of-frame
// tasks in that order, and only then carries out queued destroys and a requested reload. That
// order lets hooks and tasks hold plain component pointers during the frame. Hooks may change the
// structures being walked, so many loops work on copies or look ids up again.
World* g_current = nullptr;
// Serials start at 1 because 0 marks an empty slot, and they are shared by all worlds, so an id
// from one world does not match an object in another.
uint32_t g_next_serial = 1;
}  // namespace

namespace detail {
uint64_t current_frame() { return g_current ? g_current->time().frame : 0; }
double current_scaled_time() { return g_current ? g_current->time().time : 0; }
bool task_running(TaskId id) { return g_current && g_current->task_running(id); }
}  // namespace detail

GameObject* create_object(std::string name, GameObject* parent) {
  assert(g_current && "create_object: no world exists; construct an eng::World first");
  return g_current->create(std::move(name), parent);
}

// The newest world becomes the current one and remembers its predecessor, so nested worlds must be
// destroyed in reverse order of creation.
World::World() : previous_(g_current) { g_current = this; }

World::~World() {
  // Objects go while this world is still current, so id lookups made by their on_destroy hooks
  // still reach it.
  destroy_all();
  g_current = previous_;
}

World* World::current() { return g_current; }

// ---- objects ----

GameObject* World::new_object(std::string name) {
  uint32_t index;
  // A freed index is reused, but with a new serial: after slot 3 held serial 7, an old id {3, 7}
  // does not match a new object {3, 9}.
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.obj.reset(new GameObject(this));
  s.serial = g_next_serial++;
  s.obj->id_ = {index, s.serial};
  s.obj->name = std::move(name);
  ++live_count_;
  return s.obj.get();
}

GameObject* World::create(std::string name, Transform* parent) {
  GameObject* go = new_object(std::move(name));
  if (parent) go->transform.set_parent(parent, false);
  return go;
}

GameObject* World::instantiate(const GameObject& tmpl, Transform* parent) {
  const bool was_loading = loading_;
  // While loading_ is set, activation calls return at once, so the whole copy exists before the
  // first awake. The earlier value is restored afterwards, which keeps a copy made during scene
  // building silent until build_scene activates everything.
  loading_ = true;
  std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* p) {
    GameObject* go = create(src.name, p);
    go->tag = src.tag;
    go->layer = src.layer;
    go->active_self_ = src.active_self_;
    go->transform.local_position = src.transform.local_position;
    go->transform.local_rotation = src.transform.local_rotation;
    go->transform.local_scale = src.transform.local_scale;
    for (auto& c : src.components_) {
      std::unique_ptr<Component> cc = c->clone();
      assert(cc && "instantiate: every component of a template must derive from eng::Cloneable");
      if (cc) go->attach(std::move(cc));
    }
    for (Transform* child : src.transform.children()) copy(child->game_object(), &go->transform);
    return go;
  };
  GameObject* root = copy(tmpl, parent);
  loading_ = was_loading;
  if (!loading_ && root->active_in_hierarchy()) activate_tree(root, true);
  return root;
}

GameObject* World::find(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.serial == id.serial && id.serial != 0 ? s.obj.get() : nullptr;
}

bool World::alive(ObjectId id) const { return find(id) != nullptr; }

GameObject* World::find_by_name(std::string_view name) const {
  for (auto& s : slots_)
    if (s.obj && s.obj->name == name) return s.obj.get();
  return nullptr;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& s : slots_)
    if (s.obj && !s.obj->transform.parent()) out.push_back(s.obj.get());
  return out;
}

// ---- activation ----

void World::activate_tree(GameObject* go, bool now_active) {
  if (loading_) return;
  std::vector<Component*> comps;
  comps.reserve(go->components_.size());
  for (auto& c : go->components_) comps.push_back(c.get());
  // The components were copied to a separate list because a hook may add more to the object. One
  // added while the object is active is activated by attach itself.
  for (Component* c : comps) {
    if (go->active_in_hierarchy() != now_active) return;  // a hook flipped it back
    if (now_active) {
      component_activated(c);
    } else {
      // Tasks end before on_disable runs, except one that is executing now, which is only marked
      // cancelled.
      stop_all_tasks(c);
      component_deactivated(c);
    }
  }
  std::vector<Transform*> kids = go->transform.children_;
  // A hook may have moved a child elsewhere, so its parent is checked again. A child switched off
  // by its own flag was inactive before and stays so, and its subtree is skipped.
  for (Transform* k : kids)
    if (k->parent_ == &go->transform && k->owner_->active_self_) activate_tree(k->owner_, now_active);
}

void World::component_activated(Component* c) {
  if (loading_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->awake();
  }
  // The state is tested again here because awake may have disabled the component or deactivated
  // its object. enabled_called_ keeps on_enable from running twice without an on_disable between.
  if (c->enabled_ && !c->enabled_called_ && c->owner_->active_in_hierarchy()) {
    c->enabled_called_ = true;
    c->on_enable();
  }
  // A component can be queued more than once before it starts; run_starts checks started_, so
  // start still runs once.
  if (c->enabled_ && !c->started_) pending_start_.push_back(c);
}

void World::component_deactivated(Component* c) {
  if (c->enabled_called_) {
    c->enabled_called_ = false;
    c->on_disable();
  }
}

// ---- destroy ----

void World::destroy_now(GameObject* go) {
  std::vector<Transform*> kids = go->transform.children_;
  // Children go first, and each one removes itself from children_, which is why the loop walks a
  // copy.
  for (Transform* k : kids) destroy_now(k->owner_);
  for (auto& c : go->components_) {
    stop_all_tasks(c.get());
    component_deactivated(c.get());
    if (c->awoken_) c->on_destroy();
    // A destroyed component must leave the start queue, or run_starts would follow a dangling
    // pointer.
    pending_start_.erase(std::remove(pending_start_.begin(), pending_start_.end(), c.get()), pending_start_.end());
  }
  if (Transform* p = go->transform.parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &go->transform), sib.end());
    go->transform.parent_ = nullptr;
  }
  for (Transform* k : go->transform.children_) k->parent_ = nullptr;
  const uint32_t index = go->id_.index;
  // Clearing the serial before the object is freed makes lookups of its id fail while the
  // destructors run.
  slots_[index].serial = 0;
  slots_[index].obj.reset();
  free_slots_.push_back(index);
  --live_count_;
}

void World::flush_destroys() {
  // An on_destroy hook may queue further objects, so this repeats until a pass adds none. An id
  // whose object already went with its parent is skipped by find.
  while (!pending_destroy_.empty()) {
    std::vector<ObjectId> ids;
    ids.swap(pending_destroy_);
    for (ObjectId id : ids)
      if (GameObject* go = find(id)) destroy_now(go);
  }
}

void World::destroy_all() {
  for (GameObject* r : roots())
    if (find(r->id_)) destroy_now(r);
  pending_destroy_.clear();
  pending_start_.clear();
}

// ---- scene ----

void World::build_scene() {
  // With loading_ set, no hook runs until the builder has finished, so the first awake can find
  // every object the builder made.
  loading_ = true;
  if (builder_) builder_(*this);
  loading_ = false;
  ++scene_loads_;
  for (GameObject* r : roots())
    if (find(r->id_) && r->active_self_) activate_tree(r, true);
}

void World::load_scene(SceneBuilder builder) {
  // The builder is kept because a requested reload runs it again.
  builder_ = std::move(builder);
  destroy_all();
  build_scene();
}

// Only a flag is set: the caller's objects live on until run_frame has finished its tasks and
// destroys.
void World::request_reload() { reload_pending_ = true; }

// ---- frame ----

int World::add_hook(Phase phase, std::function<void()> fn) {
  hooks_.push_back({next_hook_, phase, std::move(fn)});
  return next_hook_++;
}

void World::remove_hook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }), hooks_.end());
}

void World::run_hooks(Phase p) {
  // The functions are copied so that a hook may add or remove hooks; one removed during the phase
  // still runs this time if it was already collected.
  std::vector<std::function<void()>> fns;
  for (auto& h : hooks_)
    if (h.phase == p) fns.push_back(h.fn);
  for (auto& f : fns) f();
}

void World::collect_active(GameObject* go, std::vector<Component*>& out) {
  // An inactive object cuts off its whole subtree, and components of a parent are listed before
  // those of its children.
  if (!go->active_self_) return;
  for (auto& c : go->components_)
    if (c->enabled_ && c->started_) out.push_back(c.get());
  for (Transform* k : go->transform.children_) collect_active(k->owner_, out);
}

void World::run_starts() {
  std::vector<Component*> starts;
  // Swapping lets start queue other components for the next call. An entry that is inactive now is
  // dropped, and component_activated queues it again when it becomes active.
  starts.swap(pending_start_);
  for (Component* c : starts)
    if (!c->started_ && c->is_active_and_enabled()) {
      c->started_ = true;
      c->start();
    }
}

void World::run_frame(float dt) {
  if (dt < 0) dt = 0;
  advance_real_time(dt);
  ++time_.frame;
  // Real time took the full step above, while game time is clamped. With dt 0.5, a maximum of 1/3
  // and time_scale 2, unscaled_delta is about 0.333 and delta about 0.667.
  time_.unscaled_delta = std::min(dt, time_.maximum_delta);
  time_.delta = time_.unscaled_delta * time_.time_scale;
  time_.time += time_.delta;
  time_.unscaled_time += time_.unscaled_delta;

  // Components start before input is delivered, so a press in the first frame of a freshly
  // loaded scene finds its receivers started; those that input handlers activate start right
  // after, before their first update.
  run_starts();
  run_hooks(Phase::Input);
  run_starts();

  // The list is fixed before any update runs, so a component created during this pass first
  // updates in a later frame.
  update_list_.clear();
  for (auto& s : slots_)
    if (s.obj && !s.obj->transform.parent_) collect_active(s.obj.get(), update_list_);
  for (size_t i = 0; i < update_list_.size(); ++i) {
    Component* c = update_list_[i];
    // An earlier update may have switched this component off since the list was built.
    if (c->is_active_and_enabled()) c->update();
  }

  run_tasks(false);
  run_hooks(Phase::Animate);
  run_hooks(Phase::Render);
  run_tasks(true);
  flush_destroys();
  if (reload_pending_) {
    reload_pending_ = false;
    destroy_all();
    build_scene();
  }
}

void World::send_app_pause(bool paused) {
  for (auto& s : slots_)
    if (s.obj && s.obj->active_in_hierarchy())
      for (auto& c : s.obj->components_)
        if (c->enabled_) c->on_app_pause(paused);
}

void World::send_app_quit() {
  for (auto& s : slots_)
    if (s.obj && s.obj->active_in_hierarchy())
      for (auto& c : s.obj->components_) c->on_app_quit();
}

void World::send_screen_resize() {
  // Collected first: a component may create objects while it lays itself out again.
  std::vector<Component*> hear;
  for (auto& s : slots_)
    if (s.obj && s.obj->active_in_hierarchy())
      for (auto& c : s.obj->components_)
        if (c->awoken_) hear.push_back(c.get());
  for (Component* c : hear)
    if (c->is_active_and_enabled()) c->on_screen_resize();
}

// ---- tasks ----

TaskId World::start_task(Component* owner, std::string_view name, Task task) {
  // Ownership of the coroutine frame passes from the Task to this function, so the refusal below
  // must destroy it by hand.
  Task::Handle h = task.release();
  if (!h) return 0;
  if (!owner->owner_->active_in_hierarchy()) {
    log_once("task-inactive:" + std::string(name),
             "Task " + std::string(name) + " not started: object '" + owner->owner_->name + "' is inactive");
    h.destroy();
    return 0;
  }
  auto e = std::make_unique<TaskEntry>();
  e->id = next_task_++;
  e->name = std::string(name);
  e->handle = h;
  e->owner = owner;
  TaskEntry* raw = e.get();
  // An owner is listed once, from its first task until finish removes its last.
  if (owner->tasks_.empty()) task_owners_.push_back(owner);
  owner->tasks_.push_back(std::move(e));
  tasks_[raw->id] = raw;
  // The id is copied first because the task may end within its first step, which frees the entry.
  const TaskId id = raw->id;
  resume(raw);
  return id;
}

void World::stop_task(Component* owner, std::string_view name) {
  // Ids are gathered before anything stops, because finish erases from the owner's list and can
  // resume waiters that end further tasks.
  std::vector<TaskId> ids;
  for (auto& t : owner->tasks_)
    if (t->name == name) ids.push_back(t->id);
  stop_tasks(ids);
}

void World::stop_all_tasks(Component* owner) {
  std::vector<TaskId> ids;
  for (auto& t : owner->tasks_) ids.push_back(t->id);
  stop_tasks(ids);
}

// A task that is running right now (it stopped itself or its owner) ends at its next suspension;
// the others end at once.
void World::stop_tasks(const std::vector<TaskId>& ids) {
  for (TaskId id : ids) {
    auto it = tasks_.find(id);
    if (it == tasks_.end()) continue;
    if (it->second->executing)
      it->second->cancelled = true;
    else
      finish(it->second);
  }
}

std::vector<std::string> World::running_task_names() const {
  std::vector<std::string> out;
  for (auto& [id, t] : tasks_) out.push_back(t->owner->game_object().name + "/" + t->name);
  std::sort(out.begin(), out.end());
  return out;
}

bool World::task_ready(const TaskEntry& e, bool end_of_frame) const {
  if (e.executing || e.cancelled) return false;
  const TaskWait& w = e.handle.promise().wait;
  // A task that suspends in frame 5 on next_frame is not ready in that frame's task pass (5 < 5 is
  // false) and resumes in frame 6.
  const bool later_frame = w.frame < time_.frame;
  switch (w.kind) {
    case TaskWait::Kind::None: return !end_of_frame;
    case TaskWait::Kind::NextFrame: return !end_of_frame && later_frame;
    // The tolerance absorbs rounding in the summed time, so a wait until 1.0 is already met at
    // 0.9999995 rather than a frame later.
    case TaskWait::Kind::Seconds: return !end_of_frame && later_frame && time_.time >= w.until - 1e-6;
    // No later frame is required, so a wait begun in an update ends after the same frame's
    // rendering.
    case TaskWait::Kind::EndOfFrame: return end_of_frame;
    case TaskWait::Kind::TaskEnd: return !task_running(w.other);
    case TaskWait::Kind::While: return !end_of_frame && later_frame && !w.hold();
  }
  return false;
}

void World::run_tasks(bool end_of_frame) {
  // Resumed tasks can start or finish others and so change both lists, hence the copies and the
  // lookup by id before each use.
  std::vector<Component*> owners = task_owners_;
  std::vector<TaskId> ids;
  // Owners stay valid for the whole frame: destroys are deferred to its end.
  for (Component* owner : owners) {
    ids.clear();
    for (auto& t : owner->tasks_) ids.push_back(t->id);
    for (TaskId id : ids) {
      auto it = tasks_.find(id);
      if (it == tasks_.end()) continue;
      if (task_ready(*it->second, end_of_frame)) resume(it->second);
    }
  }
}

void World::resume(TaskEntry* e) {
  // While this is set, stop_tasks only marks the entry cancelled, because a coroutine frame must
  // not be destroyed while it is running.
  e->executing = true;
  e->handle.resume();
  e->executing = false;
  auto& p = e->handle.promise();
  // An exception that escaped the coroutine was stored in its promise; it is logged here and ends
  // this task only, without reaching the frame loop.
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& ex) {
      log("Task " + e->name + " failed: " + ex.what());
    } catch (...) {
      log("Task " + e->name + " failed");
    }
    finish(e);
    return;
  }
  // This also completes a stop requested while the task was running.
  if (e->handle.done() || e->cancelled) finish(e);
}

void World::finish(TaskEntry* e) {
  const TaskId id = e->id;
  Component* owner = e->owner;
  tasks_.erase(id);
  std::unique_ptr<TaskEntry> holder;
  for (auto it = owner->tasks_.begin(); it != owner->tasks_.end(); ++it)
    if (it->get() == e) {
      // The holder keeps the entry alive after it leaves the owner's list, since its handle is
      // still needed below.
      holder = std::move(*it);
      owner->tasks_.erase(it);
      break;
    }
  if (owner->tasks_.empty())
    task_owners_.erase(std::remove(task_owners_.begin(), task_owners_.end(), owner), task_owners_.end());
  // The coroutine suspends at its end instead of freeing itself, so its frame must be destroyed
  // explicitly; for a stopped task this also destroys its live locals.
  holder->handle.destroy();
  holder.reset();
  // Tasks waiting for this one resume at once, in the same frame.
  std::vector<TaskEntry*> waiters;
  for (auto& [tid, t] : tasks_) {
    const TaskWait& w = t->handle.promise().wait;
    if (!t->executing && !t->cancelled && w.kind == TaskWait::Kind::TaskEnd && w.other == id) waiters.push_back(t);
  }
  // Ids grow with each start, so waiters resume in the order they were started, whatever order
  // tasks_ is walked in.
  std::sort(waiters.begin(), waiters.end(), [](TaskEntry* a, TaskEntry* b) { return a->id < b->id; });
  for (TaskEntry* w : waiters) {
    const TaskId wid = w->id;
    auto it = tasks_.find(wid);
    if (it != tasks_.end() && it->second->owner->owner_->active_in_hierarchy()) resume(it->second);
  }
}

}  // namespace eng
