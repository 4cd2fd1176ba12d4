// The menu's intro: polish bottles, hearts and stickers drop into place one after another, then
// one random piece of each set at a time bobs, pulses or wobbles while the brush swings. Pure
// decoration on frame tasks; the menu controller starts it on load and stops it when left.
// Leans on the engine's keyed curves, frame tasks and shared random source.
#pragma once
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/object.h"

class C_MenyAnimation : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> mt_decoration;  // in entry order
  std::vector<eng::Ref<eng::GameObject>> mt_heart;       // in entry order
  // In entry order. Pieces 0..5 land at y 0, pieces 6 and later at y 0.13 (a second row). A menu
  // with fewer than seven stops its entry after its last sticker.
  std::vector<eng::Ref<eng::GameObject>> mt_stickers;
  eng::Ref<eng::GameObject> mt_brush;

  eng::Curve ac_muveDecor = eng::Curve::ease(0, 1, 1, 0);   // entry: local y over 0..1
  eng::Curve ac_muveHeart = eng::Curve::ease(0, 1, 1, 0);   // entry: local y over 0..1
  eng::Curve ac_muveStick = eng::Curve::ease(0, 1, 1, 0);   // entry: both keys rewritten per group
  eng::Curve ac_workDecor = eng::Curve::ease(0, 0, 1, 0);   // idle: local y over 0..1
  eng::Curve ac_workHeart = eng::Curve::ease(0, 1, 1, 1);   // idle: uniform scale over 0..1
  eng::Curve ac_workStick = eng::Curve::ease(0, 0, 1, 0);   // idle: rotation z component over 0..1
  eng::Curve ac_workBrush = eng::Curve::ease(0, 0, 1, 0);   // idle: rotation z component over 0..1

  // Curve-time rates per second: a decoration enters in 0.67 s, a heart in 0.5 s, a sticker in
  // 0.4 s; an idle cycle lasts 1.25 s and a brush swing 2 s.
  static constexpr float kDecorRate = 1.5f;
  static constexpr float kHeartRate = 2.f;
  static constexpr float kStickRate = 2.5f;
  static constexpr float kWorkRate = 0.8f;
  static constexpr float kBrushRate = 0.5f;
  static constexpr int kFirstRow = 6;  // stickers 0..5 form the first group

  // Starts IEStartDecor, IEStartHeart, IEStartStickers and IEBrushWork, in that order.
  void f_StartGame();
  // Stops every task here; the pieces keep the pose of this frame.
  void f_DoneGame() { stop_all_tasks(); }

  eng::Task IEStartDecor();
  eng::Task IEStartHeart();
  eng::Task IEStartStickers();
  eng::Task IEWorkDecoration();
  eng::Task IEWorkHeart();
  eng::Task IEWorkStickers();
  eng::Task IEBrushWork();

 private:
  enum class Set { Decor, Heart, Stickers };
  struct Parts;
  Parts parts(Set set);
  eng::Task enter(Set set);  // each piece in turn drops in, then the set idles
  eng::Task idle(Set set);   // one random piece moves through one idle cycle, then another
};
