// Scene objects, their transforms and components, and weak references to them.
// Objects live in the World (world.h); everything here is main-thread only.
//
// Index: ObjectId and Ref<T> | Transform | Component | GameObject
#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/task.h"

namespace eng {

class World;
class GameObject;
class Component;

// One running frame task, owned by its component; the world schedules it.
struct TaskEntry {
  TaskId id = 0;
  std::string name;
  Task::Handle handle;
  Component* owner = nullptr;
  bool executing = false;
  bool cancelled = false;
};

// ---- ObjectId and Ref<T> -------------------------------------------------------------------

// Identifies one object for its whole life. Serials are unique in the process, so an id of a
// destroyed object never matches a later object.
struct ObjectId {
  uint32_t index = 0;
  uint32_t serial = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr bool valid() const { return serial != 0; }
};

// True while the object with this id exists (destroy takes effect at the end of the frame).
bool object_alive(ObjectId id);

// A weak reference to a scene object or component: reads as none once its object is destroyed
// (also after a scene reload). Copyable; costs one lookup per access.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) id_ = p->object_id();
  }
  T* get() const { return ptr_ && object_alive(id_) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "Ref is none: the object was destroyed or never set; test the Ref before use");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

// ---- Transform -----------------------------------------------------------------------------

// Position, rotation and scale relative to the parent (world units, y up; smaller z is nearer
// the viewer). World values are computed through the parent chain on demand.
class Transform {
 public:
  Vec3 local_position;
  Quat local_rotation;
  Vec3 local_scale{1, 1, 1};

  GameObject& game_object() const { return *owner_; }
  ObjectId object_id() const;
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }

  // Re-parents under `p` (none: a root). With keep_world the world pose stays where it is.
  void set_parent(Transform* p, bool keep_world = true);

  Mat4 local_matrix() const { return Mat4::trs(local_position, local_rotation, local_scale); }
  Mat4 world_matrix() const;
  Vec3 position() const { return world_matrix().translation(); }
  void set_position(Vec3 world);
  Quat rotation() const;
  void set_rotation(Quat world);
  Vec3 lossy_scale() const;
  Vec3 transform_point(Vec3 local) const { return world_matrix().transform_point(local); }
  Vec3 inverse_transform_point(Vec3 world) const { return world_matrix().inverse_affine().transform_point(world); }
  // Writes the raw rotation quaternion (0, 0, r, 1), normalised: a turn of 2*atan(r) about z.
  void set_local_rotation_z(float r) { local_rotation = Quat::from_z_component(r); }

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// ---- Component -----------------------------------------------------------------------------

// Base of every behaviour attached to a scene object. Hooks, in the order the world calls them:
// awake (object loaded or first activated), on_enable / on_disable (whenever the component
// becomes active/inactive in the hierarchy), start (before its first update), update (every
// frame while active), on_destroy; on_app_pause / on_app_quit for the application's events and
// on_screen_resize when the screen takes another size or shape.
class Component {
 public:
  Component() = default;
  Component(const Component& o) : enabled_(o.enabled_) {}  // a copy starts fresh: no tasks, not awoken
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void on_destroy() {}
  virtual void on_app_pause(bool /*paused*/) {}
  virtual void on_app_quit() {}
  // The screen changed its pixel size (a window resized, a device turned): cameras already see
  // the new shape. Layout that was placed from the screen's edges is placed again here.
  virtual void on_screen_resize() {}
  // Copy of this component for World::instantiate; derive from Cloneable<T> to get one.
  virtual std::unique_ptr<Component> clone() const { return nullptr; }

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  ObjectId object_id() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Enabled and its object active in the hierarchy.
  bool is_active_and_enabled() const;

  // Starts a frame task under `name`; its first step runs before this returns. An object that is
  // inactive in the hierarchy cannot run tasks: the task is dropped and 0 returned.
  TaskId start_task(std::string_view name, Task task);
  // Stops every running instance of `name` on this component (their frames are freed).
  void stop_task(std::string_view name);
  void stop_all_tasks();
  bool task_running(TaskId id) const;
  int running_count(std::string_view name) const;
  int running_count() const { return static_cast<int>(tasks_.size()); }

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // on_enable ran and on_disable has not
  std::vector<std::unique_ptr<TaskEntry>> tasks_;
};

// Gives a component a clone() through its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// ---- GameObject ----------------------------------------------------------------------------

class GameObject {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31
  Transform transform;

  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  ObjectId id() const { return id_; }
  ObjectId object_id() const { return id_; }
  World& world() const { return *world_; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);
  // Marks the object (and its children) for destruction at the end of the frame. Twice is harmless.
  void destroy();
  bool destroy_pending() const { return destroy_pending_; }

  template <class T, class... Args>
  T* add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "add<T>: T must derive from eng::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  GameObject* parent() const { return transform.parent() ? &transform.parent()->game_object() : nullptr; }
  // Finds a descendant by name (depth first), or none.
  GameObject* find_child(std::string_view child_name) const;

 private:
  friend class World;
  explicit GameObject(World* w) : world_(w) { transform.owner_ = this; }
  void attach(std::unique_ptr<Component> c);

  World* world_;
  ObjectId id_;
  bool active_self_ = true;
  bool destroy_pending_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
