// Actions of the workshop's navigation buttons.
#include "shell/workshop_buttons.h"

#include "services/AdsPlugin.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

void C_ButtonBack::action() {
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  // The task is started on the game manager, not on this button. A missing ads plugin does not
  // stop the return.
  if (C_GameMananger* gm = C_GameMananger::mc_this.get()) gm->start_task("IEReturnHend", gm->IEReturnHend());
}

void C_ButtonHome::action() {
  if (C_GameMananger* gm = C_GameMananger::mc_this.get()) gm->ReturnToMainMenu();
}

void C_ButtonNext::action() {
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  if (c_fingers) c_fingers->f_NextStep();
}

void C_ButtonPhoto::action() {
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  // Without a game manager the link is none, so the photo is skipped while the step controller
  // still hides its controls and the gate still closes.
  const Link<PhotoPort> photo = gm ? gm->screenchotPhoto : Link<PhotoPort>();
  if (photo) photo->f_Photo();
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_ActivPhoto();
  game_state().m_activButton = false;  // the photo controller ends the game after its animation
}
