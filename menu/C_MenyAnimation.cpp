// Intro animation of the menu: entry sequences, idle loops that restart themselves on a new
// random piece, and the brush swing. Every move tests its end at the start of a frame, before
// moving, so the last value written may lie one frame's step past the curve's end.
#include "menu/C_MenyAnimation.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"

using eng::Task;

namespace {
using Pieces = std::vector<eng::Ref<eng::GameObject>>;

// Local position (its x, y, 0).
void set_y(eng::Transform& t, float y) { t.local_position = {t.local_position.x, y, 0}; }
void set_scale(eng::Transform& t, float s) { t.local_scale = {s, s, 1}; }
void set_turn(eng::Transform& t, float z) { t.set_local_rotation_z(z); }

float local_y(const eng::Ref<eng::GameObject>& piece) {
  eng::GameObject* go = piece.get();
  return go ? go->transform.local_position.y : 0.f;
}

int random_index(const Pieces& pieces) { return eng::random().range(0, static_cast<int>(pieces.size())); }
}  // namespace

// One set of pieces: its entry curve and rate (entries move local y), its idle curve, what the
// idle curve drives, and the name of its idle task.
struct C_MenyAnimation::Parts {
  Pieces* pieces;
  eng::Curve* entry;
  float entry_rate;
  eng::Curve* idle;
  void (*idle_pose)(eng::Transform&, float);
  const char* idle_task;
};

C_MenyAnimation::Parts C_MenyAnimation::parts(Set set) {
  switch (set) {
    case Set::Decor: return {&mt_decoration, &ac_muveDecor, kDecorRate, &ac_workDecor, set_y, "IEWorkDecoration"};
    case Set::Heart: return {&mt_heart, &ac_muveHeart, kHeartRate, &ac_workHeart, set_scale, "IEWorkHeart"};
    case Set::Stickers: break;
  }
  return {&mt_stickers, &ac_muveStick, kStickRate, &ac_workStick, set_turn, "IEWorkStickers"};
}

void C_MenyAnimation::f_StartGame() {
  start_task("IEStartDecor", IEStartDecor());
  start_task("IEStartHeart", IEStartHeart());
  start_task("IEStartStickers", IEStartStickers());
  start_task("IEBrushWork", IEBrushWork());
}

Task C_MenyAnimation::IEStartDecor() { return enter(Set::Decor); }
Task C_MenyAnimation::IEStartHeart() { return enter(Set::Heart); }
Task C_MenyAnimation::IEStartStickers() { return enter(Set::Stickers); }
Task C_MenyAnimation::IEWorkDecoration() { return idle(Set::Decor); }
Task C_MenyAnimation::IEWorkHeart() { return idle(Set::Heart); }
Task C_MenyAnimation::IEWorkStickers() { return idle(Set::Stickers); }

Task C_MenyAnimation::enter(Set set) {
  const eng::Time& time = game_object().world().time();
  const Parts p = parts(set);
  // One row along the set's curve as authored; stickers come in two rows sharing one curve: the
  // first six fall from the first one's height to y 0, the rest from the seventh one's height to
  // y 0.13. A shorter list simply ends earlier.
  const size_t count = p.pieces->size();
  const bool two_rows = set == Set::Stickers;
  const size_t split = two_rows ? std::min<size_t>(count, kFirstRow) : count;
  const struct {
    size_t first, last;
    float land;
  } rows[2] = {{0, split, 0.f}, {split, count, 0.13f}};
  for (const auto& row : rows) {
    if (row.first >= row.last) continue;
    if (two_rows) {
      p.entry->move_key(0, {0, local_y((*p.pieces)[row.first]), 0, 0});
      p.entry->move_key(1, {1, row.land, 0, 0});
    }
    for (size_t i = row.first; i < row.last; ++i) {
      eng::Ramp t(0, 1, p.entry_rate, eng::End::Reached);
      while (t.step(time.delta)) {
        if (eng::GameObject* go = (*p.pieces)[i].get()) set_y(go->transform, p.entry->evaluate(t.value()));
        co_await eng::next_frame();
      }
    }
  }
  start_task(p.idle_task, idle(set));
}

Task C_MenyAnimation::idle(Set set) {
  const Parts p = parts(set);
  if (p.pieces->empty()) co_return;
  const eng::Time& time = game_object().world().time();
  const size_t r = static_cast<size_t>(random_index(*p.pieces));
  eng::Ramp t(0, 1, kWorkRate, eng::End::Reached);
  while (t.step(time.delta)) {
    if (eng::GameObject* go = (*p.pieces)[r].get()) p.idle_pose(go->transform, p.idle->evaluate(t.value()));
    co_await eng::next_frame();
  }
  start_task(p.idle_task, idle(set));
}

Task C_MenyAnimation::IEBrushWork() {
  const eng::Time& time = game_object().world().time();
  for (;;) {  // until the task is stopped
    eng::Ramp t(0, 1, kBrushRate, eng::End::Reached);
    while (t.step(time.delta)) {
      if (eng::GameObject* go = mt_brush.get()) set_turn(go->transform, ac_workBrush.evaluate(t.value()));
      co_await eng::next_frame();
    }
  }
}
