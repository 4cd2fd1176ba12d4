// Scrolling lists: the normalised position, the drag that follows the finger, the glide that
// slows at a constant rate after a release, and moves driven by the game.
#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/tween.h"
#include "engine/core/world.h"

namespace eng::ui {
namespace {
// The drag speed follows the finger's with this time constant (seconds), so one jerky frame
// before the release does not decide the glide.
constexpr float kSpeedSmoothing = 0.05f;
}  // namespace

RectTransform* ScrollList::row() const {
  if (RectTransform* r = content.get()) return r;
  for (const Transform* t : transform().children())
    if (RectTransform* r = t->game_object().get<RectTransform>()) return r;
  return nullptr;
}

float ScrollList::offset_for(float row_width, float view_width, float p) {
  if (row_width <= view_width) return (view_width - row_width) * 0.5f;
  // A row of 1000 in a view of 400 at 0.25 gives -150; a row of 300 takes the branch above and
  // gives 50.
  return -clamp01(p) * (row_width - view_width);
}

float ScrollList::travel() const {
  const RectTransform* view = game_object().get<RectTransform>();
  const RectTransform* r = row();
  if (!view || !r) return 0;
  const Placement v = view->placement();
  // Both widths are taken after scaling, so the result is in the same canvas units as the finger's
  // movement. The scroll shift is left out because it does not change a width.
  return std::max(0.f, place(*r, v).in_canvas().width() - v.in_canvas().width());
}

void ScrollList::arrange_row(float spacing, float padding) {
  RectTransform* r = row();
  if (!r) return;
  float x = padding;
  int placed = 0;
  for (const Transform* t : r->transform().children()) {
    GameObject& item = t->game_object();
    RectTransform* rt = item.get<RectTransform>();
    if (!rt || !item.active_self()) continue;
    // Spacing goes in only before the second and later shown items, so hidden ones leave no gap.
    if (placed++ > 0) x += spacing;
    rt->anchor_min.x = rt->anchor_max.x = 0;
    rt->pivot.x = 0;
    rt->position.x = x;
    // Two items 100 wide with the default spacing and padding land at 20 and 140, and the row
    // becomes 260 wide.
    x += rt->size.x * std::fabs(rt->scale.x);
  }
  // Equal anchors make size.x the whole width instead of an addition to the parent's span.
  r->anchor_min.x = r->anchor_max.x = 0;
  r->size.x = x + padding;
}

void ScrollList::stop() {
  stop_task("glide");
  stop_task("move");
  velocity_ = 0;
}

void ScrollList::set_position(float p) {
  stop();
  position_ = clamp01(p);
}

TaskId ScrollList::move_to(float target, float rate) {
  target = clamp01(target);
  // Written as a negation so that a NaN rate also jumps straight to the target.
  if (!(rate > 0)) {
    set_position(target);
    return 0;
  }
  stop();
  return start_task("move", move(target, rate));
}

bool ScrollList::moving() const { return running_count("glide") + running_count("move") > 0; }

void ScrollList::begin_drag() {
  stop();
  // drag_by and end_drag rely on this flag, so a list that is off ignores the rest of the gesture.
  dragging_ = is_active_and_enabled();
}

void ScrollList::on_disable() {
  stop();
  dragging_ = false;
}

void ScrollList::drag_by(float canvas_dx, float dt) {
  const float span = travel();
  if (!dragging_ || !(span > 0) || !(dt > 0)) {
    velocity_ = 0;
    return;
  }
  const float before = position_;
  // With a span of 600, a finger move of -60 raises the position by 0.1.
  position_ = clamp01(position_ - canvas_dx / span);
  // Measured after the clamp, so pushing against an end counts as no movement and lets the speed
  // die away.
  const float moved = (before - position_) * span;  // the row moves right as the position falls
  // The exponential weight depends on dt, which keeps the smoothing alike at different frame
  // rates; a frame of 0.05 s takes in about 63% of the new speed.
  velocity_ += (moved / dt - velocity_) * (1 - std::exp(-dt / kSpeedSmoothing));
}

void ScrollList::end_drag() {
  if (!dragging_) return;
  dragging_ = false;
  const float v = std::clamp(velocity_, -max_glide_speed, max_glide_speed);
  if (std::fabs(v) < min_glide_speed || !(travel() > 0)) {
    velocity_ = 0;
    return;
  }
  velocity_ = v;
  start_task("glide", glide(v));
}

Task ScrollList::glide(float v) {
  const float dir = v < 0 ? -1.f : 1.f;
  Ramp speed(std::fabs(v), 0, deceleration, End::Reached);
  co_await next_frame();  // the releasing frame has moved the row already
  for (;;) {
    const float dt = game_object().world().time().unscaled_delta;
    if (!speed.step(dt)) break;
    const float s = std::max(0.f, speed.value());
    const float span = travel();
    if (!(span > 0)) break;
    // At 1200 pixels a second, a 1/60 s frame over a span of 1000 changes the position by 0.02.
    const float want = position_ - dir * s * dt / span;
    position_ = clamp01(want);
    velocity_ = dir * s;
    if (want != position_) break;  // stopped by an end
    co_await next_frame();
  }
  velocity_ = 0;
}

Task ScrollList::move(float target, float rate) {
  Ramp r(position_, target, rate, End::Reached);
  // The direction is fixed before the first step, so the min or max below can hold back a ramp
  // value that passes the target.
  const bool up = target >= position_;
  while (r.step(game_object().world().time().unscaled_delta)) {
    position_ = up ? std::min(r.value(), target) : std::max(r.value(), target);
    co_await next_frame();
  }
  position_ = target;
}

}  // namespace eng::ui
