// Frame tasks: C++20 coroutines owned by one component, started by name, resumed by the world
// once per frame (or after a wait). A task's first step runs inside the call that starts it.
//
//   eng::Task C_Button::IEScale() { float s = 1; while (s > 0.9f) { ...; co_await eng::next_frame(); } }
//   start_task("IEScale", IEScale());
//
// Pass what a task needs as coroutine parameters (copied into the frame), never as lambda
// captures, and hold no iterators or references into containers across a co_await.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

using TaskId = uint64_t;  // 0 is no task

struct TaskWait {
  enum class Kind { None, NextFrame, Seconds, EndOfFrame, TaskEnd, While };
  Kind kind = Kind::None;
  uint64_t frame = 0;         // frame in which the task suspended
  double until = 0;           // Seconds: resume at the first frame whose scaled time reaches this
  TaskId other = 0;           // TaskEnd: the task to wait for
  std::function<bool()> hold; // While: keep waiting as long as this returns true
};

// The coroutine type of a frame task. Move-only; the world owns it once started.
class Task {
 public:
  struct promise_type {
    TaskWait wait;
    std::exception_ptr error;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
uint64_t current_frame();
double current_scaled_time();
bool task_running(TaskId id);

struct WaitAwaiter {
  TaskWait w;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) {
    w.frame = current_frame();
    h.promise().wait = std::move(w);
  }
  void await_resume() const noexcept {}
};
struct TaskEndAwaiter {
  TaskId other;
  bool await_ready() const { return !task_running(other); }
  void await_suspend(Task::Handle h) {
    TaskWait w;
    w.kind = TaskWait::Kind::TaskEnd;
    w.other = other;
    w.frame = current_frame();
    h.promise().wait = std::move(w);
  }
  void await_resume() const noexcept {}
};
struct WhileAwaiter {
  std::function<bool()> hold;
  bool await_ready() const { return !hold(); }
  void await_suspend(Task::Handle h) {
    TaskWait w;
    w.kind = TaskWait::Kind::While;
    w.hold = std::move(hold);
    w.frame = current_frame();
    h.promise().wait = std::move(w);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the task phase of the next frame.
inline detail::WaitAwaiter next_frame() { return {{TaskWait::Kind::NextFrame}}; }
// Resume at the first frame whose scaled time is at or past now + seconds.
inline detail::WaitAwaiter wait_seconds(float seconds) {
  TaskWait w;
  w.kind = TaskWait::Kind::Seconds;
  w.until = detail::current_scaled_time() + seconds;
  return {std::move(w)};
}
// Resume after this frame has rendered.
inline detail::WaitAwaiter end_of_frame() { return {{TaskWait::Kind::EndOfFrame}}; }
// Resume as soon as task `id` has ended (at once if it is not running).
inline detail::TaskEndAwaiter wait_task(TaskId id) { return {id}; }
// Keep waiting while `hold` returns true, tested now and then once per frame.
inline detail::WhileAwaiter wait_while(std::function<bool()> hold) { return {std::move(hold)}; }
inline detail::WhileAwaiter wait_until(std::function<bool()> done) {
  return {[d = std::move(done)] { return !d(); }};
}

}  // namespace eng
