// The sliding tool panels of the workshop steps. One frame task moves a panel between its hidden
// and shown heights along an authored curve at 1.5 curve-time units a second; panels with a
// scrolling list then sweep it once from its right end to its left end. The family differs only
// in whether showing resets the list, whether it sweeps, and where its slide sound plays:
//
//   C_PanelCanvasDecor, C_PanelCanvasOrnament, C_PanelCanvasOrnamentNext   reset, sweep, sound in the task
//   C_PanelCanvasLack       no reset, no sweep, sound when shown and when hidden
//   C_PanelCanvasAbstract, C_PanelCanvasDrawing   no reset, no sweep, silent
//
// Hiding stops every task of the panel first; showing stops none.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "nailart/panel_ui.h"
#include "shell/ports.h"

class C_PanelCanvas : public eng::Component, public PanelPort {
 public:
  static constexpr float kRate = kPanelRate;  // curve time per second, both ways
  static constexpr int kSlideSound = 0;

  eng::Ref<eng::ui::ScrollList> ms_scroll;               // the panel's list (scene; not every panel has one)
  eng::Ref<eng::ui::RectTransform> mt_trans;  // the panel's UI transform (scene)
  eng::Curve ac_muve;                  // local height over curve time: 0 hidden, 1 shown (scene)
  Link<SoundPort> c_sound;             // (scene)

  void f_ActivPanel() override;
  void f_DiactivPanel() override;
  eng::Task IEActivPanel();
  eng::Task IEDiactivPanel();

 protected:
  enum class Sound { InTask, AtCall, None };
  struct Style {
    bool reset_list;  // showing puts the list at its right end first
    bool sweep;       // after arriving, the list sweeps from its right end to its left end
    Sound sound;      // where effect 0 plays
  };
  explicit C_PanelCanvas(Style s) : style_(s) {}

 private:
  void write_height(float t);
  void play_slide();
  Style style_;
};

class C_PanelCanvasDecor : public C_PanelCanvas {
 public:
  C_PanelCanvasDecor() : C_PanelCanvas({true, true, Sound::InTask}) {}
};
class C_PanelCanvasOrnament : public C_PanelCanvas {
 public:
  C_PanelCanvasOrnament() : C_PanelCanvas({true, true, Sound::InTask}) {}
};
class C_PanelCanvasOrnamentNext : public C_PanelCanvas {
 public:
  C_PanelCanvasOrnamentNext() : C_PanelCanvas({true, true, Sound::InTask}) {}
};
class C_PanelCanvasLack : public C_PanelCanvas {
 public:
  C_PanelCanvasLack() : C_PanelCanvas({false, false, Sound::AtCall}) {}
};
class C_PanelCanvasAbstract : public C_PanelCanvas {
 public:
  C_PanelCanvasAbstract() : C_PanelCanvas({false, false, Sound::None}) {}
};
class C_PanelCanvasDrawing : public C_PanelCanvas {
 public:
  C_PanelCanvasDrawing() : C_PanelCanvas({false, false, Sound::None}) {}
};
