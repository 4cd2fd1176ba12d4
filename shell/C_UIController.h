// The workshop step controller: for each of the twelve steps, which navigation buttons and tool
// panel belong to it. Shows them and opens the input gate (f_ActivButton), closes the gate and
// hides them (f_DiactivButton); places the three screen anchors; reports finished hands.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "shell/ports.h"

class C_UIController : public eng::Component, public ControllerPort {
 public:
  Link<ButtonPort> c_buttonBack, c_buttonHome, c_buttonNext;
  Link<PanelPort> c_panelMuver;
  Link<ButtonPort> c_buttonPhoto;
  Link<PanelPort> c_panelCanvasLack;
  std::array<Link<ColorPanelPort>, 3> c_panelCanvasColor;  // 0, 1: paint step; 2: ornament step
  Link<PanelPort> c_panelCanvasOrnament, c_panelCanvasOrnamentNext;
  Link<PanelPort> c_panelCanvasDecor, c_panelCanvasDrawing;
  Link<PanelPort> c_panelCharacter, c_panelNail, c_panelBackground, c_panelHandMehndi, c_panelRing;
  Link<CharacterPort> character;
  Link<RingPort> c_ring;
  Link<HandStagePort> c_hand;          // the finger buttons come on at step 5
  Link<InstrumentPort> c_instrument;   // back to its place when the lacquer step ends
  eng::Ref<eng::GameObject> mt_leftAnchor, mt_rightAnchor, mt_downAnchor;
  static inline eng::Ref<C_UIController> mc_this;
  int32_t selected_count = 0;  // hands finished since the scene loaded

  InitOrder init_order() const override { return InitOrder::Steps; }
  // Registers, places the anchors at the screen's corners, parks Back/Home/Next, opens the gate.
  void f_Init() override;
  // A new screen size: the anchors are placed at the corners of the new screen.
  void on_screen_resize() override;
  // Shows the current step's controls, then opens the gate (at once for steps 0..6, 1.8 s later above).
  void f_ActivButton();
  // Closes the gate, then hides the current step's controls.
  void f_DiactivButton();
  void f_ActivPanelColor(int idColor);
  void f_DiactivPanelOrnament();
  void f_DiactivPanelColor();
  // The photo button was pressed: Home, the photo button and the moving panel leave.
  void f_ActivPhoto();
  eng::Task IEWaitForActivButton();
  void LogEventSelectContent();

 private:
  // Left: top-left corner; right: top-right corner 2 units in front of the camera; down: the
  // bottom edge's centre at z 7.
  void place_anchors();
  static void show(const Link<ButtonPort>& b);
  static void hide(const Link<ButtonPort>& b);
  static void show(const Link<PanelPort>& p);
  static void hide(const Link<PanelPort>& p);
};
