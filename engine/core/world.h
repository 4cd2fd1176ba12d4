// The world: owns every scene object, runs the frame, schedules frame tasks, defers destroys
// and scene reloads to the end of the frame. One world is current at a time (tests make their own).
//


#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace eng {

enum class Phase { Input, Animate, Render };

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current world (the last one constructed and not yet destroyed), or none.
  static World* current();

  // ---- objects ----
  GameObject* create(std::string name, Transform* parent = nullptr);
  GameObject* create(std::string name, GameObject* parent) {
    return create(std::move(name), parent ? &parent->transform : nullptr);
  }
  // Copies a template's object tree with its components (their copy constructors) under `parent`.
  // Every component of the template tree must derive from Cloneable.
  GameObject* instantiate(const GameObject& tmpl, Transform* parent = nullptr);
  GameObject* find(ObjectId id) const;
  bool alive(ObjectId id) const;
  // The first component of type T on any object (active or not), in creation order.
  template <class T>
  T* find_component() const {
    for (auto& s : slots_)
      if (s.obj)
        if (T* p = s.obj->get<T>()) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> out;
    for (auto& s : slots_)
      if (s.obj)
        for (auto& c : s.obj->components())
          if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }
  GameObject* find_by_name(std::string_view name) const;
  size_t object_count() const { return live_count_; }
  // Roots in creation order.
  std::vector<GameObject*> roots() const;

  // ---- scene ----
  using SceneBuilder = std::function<void(World&)>;
  // Destroys every object now and builds the scene with `builder` (kept for reloads).
  void load_scene(SceneBuilder builder);
  // At the end of the current frame: destroy every object, build the scene again.
  void request_reload();
  int scene_loads() const { return scene_loads_; }

  // ---- frame ----
  // Runs one frame with `dt` seconds of real time (clamped to Time::maximum_delta).
  void run_frame(float dt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Engine modules (input, animation, rendering) hook their per-frame work here. Hooks outlive
  // scene reloads; remove them with the id returned.
  int add_hook(Phase phase, std::function<void()> fn);
  void remove_hook(int id);
  // Application events, delivered to every component of every active object.
  void send_app_pause(bool paused);
  void send_app_quit();
  // The screen's new size, to every enabled component of every active object that has awoken.
  void send_screen_resize();

  // ---- tasks (used by Component) ----
  TaskId start_task(Component* owner, std::string_view name, Task task);
  void stop_task(Component* owner, std::string_view name);
  void stop_all_tasks(Component* owner);
  bool task_running(TaskId id) const { return tasks_.count(id) != 0; }
  size_t running_task_count() const { return tasks_.size(); }
  // "object/task" for every running task, for diagnostics.
  std::vector<std::string> running_task_names() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct Slot {
    std::unique_ptr<GameObject> obj;
    uint32_t serial = 0;
  };
  struct Hook {
    int id;
    Phase phase;
    std::function<void()> fn;
  };

  GameObject* new_object(std::string name);
  void activate_tree(GameObject* go, bool now_active);
  void component_activated(Component* c);
  void component_deactivated(Component* c);
  void destroy_now(GameObject* go);
  void destroy_all();
  void flush_destroys();
  void run_hooks(Phase p);
  void run_starts();
  void stop_tasks(const std::vector<TaskId>& ids);
  void run_tasks(bool end_of_frame);
  void resume(TaskEntry* e);
  void finish(TaskEntry* e);
  bool task_ready(const TaskEntry& e, bool end_of_frame) const;
  void collect_active(GameObject* go, std::vector<Component*>& out);
  void build_scene();

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  size_t live_count_ = 0;
  std::vector<ObjectId> pending_destroy_;
  std::vector<Component*> pending_start_;
  std::unordered_map<TaskId, TaskEntry*> tasks_;
  std::vector<Component*> task_owners_;
  std::vector<Hook> hooks_;
  int next_hook_ = 1;
  TaskId next_task_ = 1;
  Time time_;
  SceneBuilder builder_;
  bool reload_pending_ = false;
  bool loading_ = false;
  int scene_loads_ = 0;
  World* previous_ = nullptr;
  std::vector<Component*> update_list_;  // reused every frame
};

// The current world's object creation, for code that has no world at hand.
GameObject* create_object(std::string name, GameObject* parent = nullptr);

}  // namespace eng
