// The cycling button of a set-up panel: each press steps one choice to its next option (nail
// shape 0..4, background 0..4, skin colour 0..3) and applies it to the hand. The panel's picture
// items pick an option directly through the same button, so the next press goes on from there.
// Leans on the hand appearance controllers (C_NailForm, C_BG, C_HandColor) and the sound port,
// all wired by the scene.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_NailForm.h"
#include "shell/ports.h"

class C_MenyPanelButton : public eng::Component {
 public:
  enum Choice : int32_t { kNailShape = 0, kBackground = 1, kSkinColour = 2 };
  static constexpr int32_t kClick = 6;  // the click this button plays

  int32_t _idButton = 0;    // which choice it cycles (Choice; another value only clicks)
  int32_t _countClick = 0;  // the current option, 0 at start: the first press selects 1

  // Wired by the scene.
  Link<SoundPort> c_sound;
  eng::Ref<C_NailForm> c_nailForm;
  eng::Ref<C_BG> c_bg;
  eng::Ref<C_HandColor> c_handColor;
  // Called with the option just applied (the scene moves the panel's selection marker).
  std::function<void(int32_t option)> on_option;

  // Number of options of this button's choice (0 for a value that cycles nothing).
  int32_t option_count() const;
  // A press (the tap of the UI button it sits on): with the input gate open, clicks, steps to the next option (wrapping) and applies it.
  void f_Click();
  // A picture item of the panel picks `option` itself: the same gate, click and effect as a press.
  void f_Select(int32_t option);

 private:
  void apply(int32_t option);
};
