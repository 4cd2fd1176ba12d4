// A generic object pool: the owner supplies create/take/return/destroy actions; returned objects
// wait idle for reuse up to a maximum count, beyond which they are destroyed.
#pragma once
#include <algorithm>
#include <cassert>
#include <functional>
#include <stdexcept>
#include <vector>

namespace eng {

template <class T>
class Pool {
 public:
  struct Def {
    std::function<T()> create;
    std::function<void(T&)> on_take;
    std::function<void(T&)> on_return;
    std::function<void(T&)> on_destroy;
    bool check_duplicates = true;  // returning an object twice throws std::logic_error
    size_t max_idle = 10;
  };

  explicit Pool(Def def) : def_(std::move(def)) { assert(def_.create && "Pool needs a create action"); }
  ~Pool() { clear(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  T take() {
    T obj = idle_.empty() ? def_.create() : pop_idle();
    ++active_;
    if (def_.on_take) def_.on_take(obj);
    return obj;
  }

  void give_back(T obj) {
    if (def_.check_duplicates && std::find(idle_.begin(), idle_.end(), obj) != idle_.end())
      throw std::logic_error("Pool: object returned twice; return each taken object once");
    if (def_.on_return) def_.on_return(obj);
    if (active_ > 0) --active_;
    if (idle_.size() < def_.max_idle) {
      idle_.push_back(std::move(obj));
    } else if (def_.on_destroy) {
      def_.on_destroy(obj);
    }
  }

  void clear() {
    if (def_.on_destroy)
      for (auto& o : idle_) def_.on_destroy(o);
    idle_.clear();
  }

  size_t idle_count() const { return idle_.size(); }
  size_t active_count() const { return active_; }

 private:
  T pop_idle() {
    T o = std::move(idle_.back());
    idle_.pop_back();
    return o;
  }
  Def def_;
  std::vector<T> idle_;
  size_t active_ = 0;
};

}  // namespace eng
