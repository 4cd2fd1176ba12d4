// Horizontal scrolling lists: a content row that slides inside a viewport which clips it. The
// list's normalised position is 1 when the row's right end shows at the viewport's right edge and
// 0 when its left end shows at the left edge. The player drags the row; let go while moving, it
// glides on and slows at a constant rate, and it never passes either end. A row narrower than its
// viewport is centred in it and does not move.
#pragma once
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

struct ScrollListDef {
  // The row that moves: a child of the list's object. None: the first child with a RectTransform
  // (so copies made by World::instantiate find their own). The list sets the row's horizontal
  // place; the row's own position.x is not used.
  Ref<RectTransform> content;
  // Reference pixels per second squared at which a released row slows down.
  float deceleration = 2000;
  // Release speeds below this (reference pixels per second) do not glide.
  float min_glide_speed = 60;
  // The fastest glide, in reference pixels per second.
  float max_glide_speed = 5000;
};

// Put it on the viewport object: its RectTransform is the visible window, and everything under it
// is drawn and pressed only inside it.
class ScrollList : public Cloneable<ScrollList>, public ScrollListDef {
 public:
  explicit ScrollList(ScrollListDef def = {}) : ScrollListDef(std::move(def)) {}

  // 0 left end .. 1 right end.
  float position() const { return position_; }
  // Jumps to `p`, clamped to 0..1, and stops any glide or move_to. The vertical part of a list's
  // position is always 0 and has no setter.
  void set_position(float p);
  // Moves to `target` (clamped to 0..1) at `rate` position units a second, one ramp step a frame,
  // the first in this call; lands exactly on the target. A drag, a set_position or another move_to
  // stops it. Returns the task (0 if the list's object is inactive).
  TaskId move_to(float target, float rate);
  // Stops a glide or a move_to where the row is now. A press on the list does this too.
  void stop();
  bool dragging() const { return dragging_; }
  // True while the row glides after a release or runs a move_to.
  bool moving() const;
  // The row's speed in reference pixels a second (positive: the row moves right), as measured
  // during a drag and then while gliding.
  float velocity() const { return velocity_; }

  // The content row, resolved as described at ScrollListDef::content.
  RectTransform* row() const;
  // How far the row can travel: its width less the viewport's, in canvas reference pixels
  // (0 when it fits).
  float travel() const;
  // Where a row `row_width` wide sits in a viewport `view_width` wide at position `p`: its left
  // edge's offset from the viewport's left edge (-p * travel; half the spare room when it fits).
  static float offset_for(float row_width, float view_width, float p);

  // Lays the row's shown children out from left to right, `spacing` apart, with `padding` before
  // the first and after the last (reference pixels), and makes the row exactly that wide. Each
  // child keeps its size, scale and vertical place; horizontally it is anchored at the row's left.
  // Call it again after adding, removing, showing or hiding items.
  void arrange_row(float spacing = 20, float padding = 20);

  // Driven by the canvas while the player holds the list. A list that is switched off or hidden
  // neither follows a drag nor glides.
  void begin_drag();
  void drag_by(float canvas_dx, float dt);
  void end_drag();

  // Switched off or hidden, the list stops where it is and lets go of a drag.
  void on_disable() override;

 private:
  Task glide(float speed);
  Task move(float target, float rate);
  float position_ = 0;
  float velocity_ = 0;
  bool dragging_ = false;
};

}  // namespace eng::ui
