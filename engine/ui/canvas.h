// The UI canvas: a screen-space layer in reference pixels drawn over every world camera. The
// screen is always 1280 reference pixels high, whatever its size; its width follows the aspect
// (720 at 9:16, 2276 at 16:9). The origin is the screen's centre, y up. The canvas also routes the
// primary touch to the UI: it claims presses on its interactive elements (buttons, scrolling
// lists, images that take presses) so that world colliders beneath never hear them, turns short
// presses into taps and longer drags into scrolling.
//
// Build a UI as scene objects: a root object with a Canvas, children made with create_rect
// (rect_transform.h) carrying an Image, a Button or a ScrollList. Children draw after (over) their
// parent and later siblings over earlier ones; a hidden object hides its whole subtree. World
// renderables (sprite renderers) are drawn by the cameras wherever they hang, never by a canvas.
//
//   GameObject* root = world.create("UI");
//   root->add<ui::Canvas>();
//   GameObject* panel = ui::create_rect("Panel", root, {.anchor_min = {0, 0}, .anchor_max = {1, 0},
//                                                       .pivot = {0.5f, 0}, .size = {-40, 260}});
//   panel->add<ui::Image>(ui::ImageDef{.sprite = back, .sliced = true, .takes_presses = true});
//   GameObject* view = ui::create_rect("View", panel, {.anchor_min = {0, 0}, .anchor_max = {1, 1},
//                                                      .size = {-40, -40}});
//   auto* list = view->add<ui::ScrollList>();
//   GameObject* row = ui::create_rect("Row", view, {.size = {0, 200}});
//   ... items: ui::create_rect("Item", row, {.size = {200, 200}}) with an Image and a Button
//   list->arrange_row();
//   panel->get<ui::RectTransform>()->position.y = curve.evaluate(t);  // a slide, frame by frame
//
// Canvases own Input's UI press filter (Input::set_ui_press_filter): an enabled canvas installs
// it, and nothing else should replace it while canvases live. A tap's action runs during the
// canvas's update, on the frame of the release.
#pragma once
#include <optional>

#include "engine/core/math.h"
#include "engine/render/overlay.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

inline constexpr float kReferenceHeight = 1280;

struct CanvasDef {
  // Canvases draw in increasing order, and a press goes to the highest one with an element under
  // it. Overlapping canvases should have different orders.
  int sort_order = 0;
  // Reference pixels a press may move and still be a tap; past it, a press inside a scrolling
  // list scrolls it and presses nothing.
  float tap_slop = 24;
};

class Canvas : public Cloneable<Canvas, ScreenOverlay>, public CanvasDef {
 public:
  explicit Canvas(CanvasDef def = {}) : CanvasDef(def) {}

  // Screen pixels per reference pixel for a screen `screen_height` pixels high.
  static float scale_for(int screen_height) { return static_cast<float>(screen_height) / kReferenceHeight; }
  // The canvas size in reference pixels for a screen of that pixel size: (1280 * w / h, 1280).
  static Vec2 size_for(int screen_width, int screen_height);
  // The same for the present screen (Screen::width/height).
  Vec2 size() const;
  // The canvas's own placement: its rect centred on the origin, for the present screen or for a
  // screen of the given pixel size.
  Placement placement() const;
  static Placement placement_for(int screen_width, int screen_height);
  Vec2 screen_to_canvas(Vec2 screen) const;
  Vec2 canvas_to_screen(Vec2 canvas) const;

  // The topmost element of this canvas that takes a press at the screen point (origin
  // bottom-left), or none: an active Button or ScrollList, or an Image with takes_presses, whose
  // rect holds the point inside every clipping list above it.
  GameObject* element_at(Vec2 screen) const;

  void draw_overlay(DrawList& out, int width, int height) const override;
  int overlay_order() const override { return sort_order; }

  void on_enable() override;
  void on_disable() override;
  // Follows the press this canvas took: the drag past the slop, the release and its tap.
  void update() override;
};

// Where to press a UI object: the screen point (pixels, origin bottom-left) at the centre of the
// part of its rect that shows inside every scrolling list above it. None if the object has no
// RectTransform, is not on an active canvas, is hidden, or is scrolled out of view. For tests and
// the autoplay, which press through the real input path.
std::optional<Vec2> tap_point(const GameObject& object);

}  // namespace eng::ui
