// Finger button: the press that opens the finger (the marker pulse is FingerMarkers').
#include "hand/C_ButtonFinger.h"

#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"

void C_ButtonFinger::on_press() {
  if (!clickable || !game_state().m_activButton) return;
  if (C_SaundMananger* sound = C_SaundMananger::mc_this.get()) sound->f_Clik(7);
  if (C_GameMananger* gm = C_GameMananger::mc_this.get())
    gm->start_task("IEChoiseFinger", gm->IEChoiseFinger(_idFinger));
}
