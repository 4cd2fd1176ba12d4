// The interface through which components hear presses on their object's colliders. Delivery is
// done by the input module (input.h) during the Phase::Input hook, before any update.
#pragma once

namespace eng {

// Derive a Component from PointerHandler too (class Button : public Cloneable<Button>,
// public PointerHandler) and its object's colliders deliver to it:
// - on_press: on the frame the touch begins, if this object's collider is the nearest one under
//   the point (2D colliders and 3D press areas alike, on layers the main camera draws and
//   between its near and far clip) and the UI did not take the press;
// - on_drag: every later frame while the touch is held, moved or not, wherever it is;
// - on_release: on the frame the touch ends (or is cancelled), wherever it is.
// Every enabled handler on the object is called, in component order. Nothing is delivered while
// the object is inactive in the hierarchy. Read the touch itself from Input::touch().
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void on_press() {}
  virtual void on_drag() {}
  virtual void on_release() {}
};

}  // namespace eng
