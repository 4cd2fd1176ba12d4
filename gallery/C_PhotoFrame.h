// A picture frame of the gallery: shows one picture, flies in (with a small fresh tilt each time)
// and out when a page changes, and zooms its photo to the front and back. A press plays a click
// and tells the gallery, whatever the input gate says: the gallery decides what a press means.
#pragma once
#include <functional>

#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/input/pointer_handler.h"
#include "engine/render/sprite_renderer.h"
#include "shell/ports.h"

class C_PhotoFrame;

// What a frame's press calls: the gallery.
class PhotoFrameOwner {
 public:
  virtual ~PhotoFrameOwner() = default;
  virtual void OnPhotoFrameSelected(C_PhotoFrame& frame) = 0;
};

class C_PhotoFrame : public eng::Component, public eng::PointerHandler {
 public:
  static constexpr float kMaxTiltDegrees = 4.f;  // each show turns the frame by -4..4 degrees
  static constexpr int kPressClick = 4;

  eng::Ref<eng::SpriteRenderer> frameSR;  // the border; its sprite sizes the picture inside
  eng::Ref<eng::SpriteRenderer> photo;    // the picture
  eng::Ref<eng::Transform> mt_trans;      // none: the frame's own transform
  // Local x and y over curve time 0..1: 0 the hidden place, 1 the shown place.
  eng::Curve ac_muve_x = eng::Curve::ease(0, 0, 1, 0);
  eng::Curve ac_muve_y = eng::Curve::ease(0, -2, 1, 0);
  // Local x, y and uniform scale over 0..1: 0 the shown place, 1 zoomed at the front.
  eng::Curve ac_zoom_x = eng::Curve::ease(0, 0, 1, 0);
  eng::Curve ac_zoom_y = eng::Curve::ease(0, 0, 1, 0);
  eng::Curve ac_zoom_scale = eng::Curve::ease(0, 1, 1, 2);
  float animSpeed = 1.f;  // curve time a second, for all four moves
  Link<PhotoFrameOwner> gallery;
  Link<SoundPort> sound;

  eng::SpriteRenderer* FrameSR() const { return frameSR.get(); }
  eng::SpriteRenderer* Photo() const { return photo.get(); }

  // Show (only a frame whose object is active takes part). The tilt is drawn as the show starts.
  void f_ActivButton();
  // Hide, from wherever a show under way has got to.
  void f_DiactivButton();
  eng::Task IEShowAnim();
  eng::Task IEHideAnim();
  // Run by the gallery as its own tasks. The zoom ends in front of the other frames (z -1); the
  // zoom-out puts z back to 0 and only then calls `onAnimEnd` (none is fine).
  eng::Task IEZoomInAnim();
  eng::Task IEZoomOutAnim(std::function<void()> onAnimEnd);
  void on_press() override;

 private:
  eng::Transform& trans() const { return mt_trans ? *mt_trans : transform(); }
  void place(float t);
  void zoom(float t);
  // The one move of all four: curve time from `from` to `to` at animSpeed, written by `apply`;
  // then z back to 0 if asked, then the call.
  eng::Task move(float from, float to, void (C_PhotoFrame::*apply)(float), bool backInLine,
                 std::function<void()> onAnimEnd);
};
