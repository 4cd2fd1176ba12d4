// Cycling panel button: gate, click 6, then the choice by _idButton.
#include "nailart/C_MenyPanelButton.h"

#include "shell/C_Variable.h"

int32_t C_MenyPanelButton::option_count() const {
  switch (_idButton) {
    case kNailShape:
    case kBackground: return 5;
    case kSkinColour: return 4;
    default: return 0;
  }
}

void C_MenyPanelButton::f_Click() {
  if (!input_gate_open()) return;
  if (c_sound) c_sound->f_Clik(kClick);
  const int32_t n = option_count();
  // An _idButton outside the three choices stops here after its click, which also keeps the modulo
  // below from dividing by zero.
  if (n == 0) return;
  // With five options a _countClick of 4 gives (4 + 1) % 5 = 0, so the press after the last option
  // returns to the first.
  apply((_countClick + 1) % n);
}

void C_MenyPanelButton::f_Select(int32_t option) {
  if (!input_gate_open()) return;
  if (c_sound) c_sound->f_Clik(kClick);
  if (option < 0 || option >= option_count()) return;
  apply(option);
}

void C_MenyPanelButton::apply(int32_t option) {
  _countClick = option;
  switch (_idButton) {
    case kNailShape:
      game_state().m_idNail = option;
      if (c_nailForm) c_nailForm->f_ChoiseNail();
      break;
    case kBackground:
      if (c_bg) c_bg->f_SetBG(option);
      break;
    case kSkinColour:
      if (c_handColor) c_handColor->f_ChoiseColorHand(option);
      break;
    default: return;
  }
  // Runs even when the choice's controller is not set.
  if (on_option) on_option(option);
}
