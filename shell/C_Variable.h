// The blackboard of one play-through: the workshop step, the fingers still to do, the nail
// shape, skin and paint colours, the finger-button scale curves and the input gate.
// One scene object; every field returns to its scene value on a reload.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "shell/ports.h"

class C_Variable : public eng::Component, public ControllerPort {
 public:
  std::array<eng::Curve, 2> ac_scaleFinger;  // finger/ring button scale over 0..1 (scene)
  std::vector<eng::Color> _color;             // the paint palette; entry 0 is the default (scene)
  std::vector<int32_t> l_idFinger;            // fingers not decorated yet, ascending
  int32_t m_idNail = 0;                       // nail shape 0..4
  int32_t m_idStepLevel = 0;                  // workshop step 0..11
  eng::Color mc_handColor;                    // skin colour of the hand
  eng::Color _usedColor;                      // current paint colour
  bool m_activButton = false;                 // the input gate: presses are ignored while false
  static inline eng::Ref<C_Variable> mc_this;

  InitOrder init_order() const override { return InitOrder::Variable; }
  // Registers the instance, closes the gate, selects palette colour 0, lists fingers 0..4.
  // Does not clear the list first: runs once per scene load.
  void f_Init() override;
  float f_ScaleFinger_0(float step) const { return ac_scaleFinger[0].evaluate(step); }
  float f_ScaleFinger_1(float step) const { return ac_scaleFinger[1].evaluate(step); }
  void f_Color(int id) { _usedColor = _color.at(static_cast<size_t>(id)); }
  // Removes the first occurrence; an id not listed changes nothing.
  void f_RemuveFinger(int idFinger);
  void f_SetIdNail(int id) { m_idNail = id; }
};

// The live shared state; asserts when the scene has none (a wiring mistake).
C_Variable& game_state();
// The input gate as a press handler must read it: closed while no shared state is registered,
// which is the case in a freshly (re)loaded scene until the game manager has started, when
// input of that first frame can already reach the new scene's colliders.
bool input_gate_open();
