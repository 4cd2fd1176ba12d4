// Intro animation of the menu: entry sequences, idle loops that restart themselves on a new
// random piece, and the brush swing. Every loop tests its end at the start of a frame, before
// moving, so the last value written may lie one frame's step past the curve's end.
#include "menu/C_MenyAnimation.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/world.h"

using eng::Task;

namespace {
using Pieces = std::vector<eng::Ref<eng::GameObject>>;

// Local position (its x, y, 0).
void set_y(const eng::Ref<eng::GameObject>& piece, float y) {
  if (eng::GameObject* go = piece.get()) go->transform.local_position = {go->transform.local_position.x, y, 0};
}

float local_y(const eng::Ref<eng::GameObject>& piece) {
  eng::GameObject* go = piece.get();
  return go ? go->transform.local_position.y : 0.f;
}

int random_index(const Pieces& pieces) { return eng::random().range(0, static_cast<int>(pieces.size())); }
}  // namespace

void C_MenyAnimation::f_StartGame() {
  start_task("IEStartDecor", IEStartDecor());
  start_task("IEStartHeart", IEStartHeart());
  start_task("IEStartStickers", IEStartStickers());
  start_task("IEBrushWork", IEBrushWork());
}

Task C_MenyAnimation::IEStartDecor() {
  const eng::Time& time = game_object().world().time();
  for (size_t i = 0; i < mt_decoration.size(); ++i) {
    float t = 0;
    while (t < 1) {
      t += kDecorRate * time.delta;
      set_y(mt_decoration[i], ac_muveDecor.evaluate(t));
      co_await eng::next_frame();
    }
  }
  start_task("IEWorkDecoration", IEWorkDecoration());
}

Task C_MenyAnimation::IEStartHeart() {
  const eng::Time& time = game_object().world().time();
  for (size_t i = 0; i < mt_heart.size(); ++i) {
    float t = 0;
    while (t < 1) {
      t += kHeartRate * time.delta;
      set_y(mt_heart[i], ac_muveHeart.evaluate(t));
      co_await eng::next_frame();
    }
  }
  start_task("IEWorkHeart", IEWorkHeart());
}

Task C_MenyAnimation::IEStartStickers() {
  const eng::Time& time = game_object().world().time();
  // Two rows share one curve: the first six stickers fall from the first one's height to y 0,
  // the rest from the seventh one's height to y 0.13. A shorter list simply ends earlier.
  const size_t count = mt_stickers.size();
  const struct {
    size_t first, last;
    float land;
  } rows[2] = {{0, std::min<size_t>(count, kFirstRow), 0.f}, {kFirstRow, count, 0.13f}};
  for (const auto& row : rows) {
    if (row.first >= row.last) continue;
    ac_muveStick.move_key(0, {0, local_y(mt_stickers[row.first]), 0, 0});
    ac_muveStick.move_key(1, {1, row.land, 0, 0});
    for (size_t i = row.first; i < row.last; ++i) {
      float t = 0;
      while (t < 1) {
        t += kStickRate * time.delta;
        set_y(mt_stickers[i], ac_muveStick.evaluate(t));
        co_await eng::next_frame();
      }
    }
  }
  start_task("IEWorkStickers", IEWorkStickers());
}

Task C_MenyAnimation::IEWorkDecoration() {
  if (mt_decoration.empty()) co_return;
  const eng::Time& time = game_object().world().time();
  const int r = random_index(mt_decoration);
  float t = 0;
  while (t < 1) {
    t += kWorkRate * time.delta;
    set_y(mt_decoration[static_cast<size_t>(r)], ac_workDecor.evaluate(t));
    co_await eng::next_frame();
  }
  start_task("IEWorkDecoration", IEWorkDecoration());
}

Task C_MenyAnimation::IEWorkHeart() {
  if (mt_heart.empty()) co_return;
  const eng::Time& time = game_object().world().time();
  const int r = random_index(mt_heart);
  float t = 0;
  while (t < 1) {
    t += kWorkRate * time.delta;
    if (eng::GameObject* go = mt_heart[static_cast<size_t>(r)].get()) {
      const float s = ac_workHeart.evaluate(t);
      go->transform.local_scale = {s, s, 1};
    }
    co_await eng::next_frame();
  }
  start_task("IEWorkHeart", IEWorkHeart());
}

Task C_MenyAnimation::IEWorkStickers() {
  if (mt_stickers.empty()) co_return;
  const eng::Time& time = game_object().world().time();
  const int r = random_index(mt_stickers);
  float t = 0;
  while (t < 1) {
    t += kWorkRate * time.delta;
    if (eng::GameObject* go = mt_stickers[static_cast<size_t>(r)].get())
      go->transform.set_local_rotation_z(ac_workStick.evaluate(t));
    co_await eng::next_frame();
  }
  start_task("IEWorkStickers", IEWorkStickers());
}

Task C_MenyAnimation::IEBrushWork() {
  const eng::Time& time = game_object().world().time();
  for (;;) {  // until the task is stopped
    float t = 0;
    while (t < 1) {
      t += kBrushRate * time.delta;
      if (eng::GameObject* go = mt_brush.get()) go->transform.set_local_rotation_z(ac_workBrush.evaluate(t));
      co_await eng::next_frame();
    }
  }
}
