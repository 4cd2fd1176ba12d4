// Game manager: start-up order, fades at 0.8 per second, finger choice and return, endings.
#include "shell/C_GameMananger.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "services/AdsPlugin.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"

using eng::Task;

// Runs the phases of a game as frame tasks that cover changes of stage with a black overlay.
// Start-up sorts and initialises the controllers; later tasks reach other subsystems through links
// that may be empty, which skips that step. IEStartGame leads through IEDonePreloader into the
// workshop, IEChoiseFinger and IEReturnHend go to a finger and back, and both endings finish in
// reload_under_black. The fades share one overlay alpha, so two running at once would overwrite
// each other's value.
void C_GameMananger::start() {
  if (!mc_this) mc_this = this;
  f_Init();
}

void C_GameMananger::f_Init() {
  // Each controller is the single one of its kind; those a scene lacks are skipped.
  std::vector<std::pair<InitOrder, ControllerPort*>> found;
  for (eng::Component* c : game_object().world().find_components<eng::Component>())
    if (auto* p = dynamic_cast<ControllerPort*>(c)) {
      const InitOrder o = p->init_order();
      // The first component found for an InitOrder value wins; a later one with the same value
      // gets no f_Init from here.
      if (std::none_of(found.begin(), found.end(), [o](auto& f) { return f.first == o; })) found.push_back({o, p});
    }
  // Sorting makes the calls independent of the order in which the search met the components, so a
  // controller can count on those with a lower InitOrder being initialised already.
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& f : found) f.second->f_Init();
  set_overlay(0);
  if (mh_preloader) mh_preloader->set_active(false);
  if (mg_bgGame) mg_bgGame->set_active(false);
}

void C_GameMananger::set_overlay(float alpha) {
  if (mh_spriteRenderer) mh_spriteRenderer->color = {0, 0, 0, alpha};
}

Task C_GameMananger::IEStartGame() {
  if (C_SaundMananger* sound = C_SaundMananger::mc_this.get()) sound->f_ActivBG();
  const eng::TaskId fade = start_task("IEStartPreloader", IEStartPreloader());
  // The menu is switched off only after the full fade, about 1 / 0.8 = 1.25 s, so the player does
  // not see it vanish.
  co_await eng::wait_task(fade);
  eng::log("Start");
  if (c_menu) c_menu->f_DiactivLevel();
  // Not awaited: this task ends here while the fade back runs on as a task of its own.
  start_task("IEDonePreloader", IEDonePreloader());
}

Task C_GameMananger::IEStartPreloader() { return fade_to_black(false); }

// Shows the fade layer and fades to black; a finished game then reloads under the black.
Task C_GameMananger::fade_to_black(bool then_reload) {
  if (mh_preloader) mh_preloader->set_active(true);
  const eng::Time& time = game_object().world().time();
  // Each frame adds 0.8 * delta to the alpha, so half a second of frames brings it to 0.4.
  eng::RampD fade(0, 1, kFadeRate, eng::End::Reached);
  while (fade.step(time.delta)) {
    set_overlay(static_cast<float>(fade.value()));
    co_await eng::next_frame();
  }
  if (then_reload) reload_under_black();
}

Task C_GameMananger::fade_from_black(bool show_workshop) {
  // The workshop has to appear before the first step lowers the alpha, while the overlay still
  // hides the switch.
  if (show_workshop && mg_bgGame) mg_bgGame->set_active(true);
  const eng::Time& time = game_object().world().time();
  eng::RampD fade(1, 0, kFadeRate, eng::End::Reached);
  while (fade.step(time.delta)) {
    set_overlay(static_cast<float>(fade.value()));
    co_await eng::next_frame();
  }
  // Written outright, so the final alpha does not depend on where the last step ended.
  set_overlay(0);
  if (mh_preloader) mh_preloader->set_active(false);
}

Task C_GameMananger::IEHidePreloader() { return fade_from_black(true); }
Task C_GameMananger::IEHidePreloaderWithOutActivateGame() { return fade_from_black(false); }

Task C_GameMananger::IEDonePreloader() {
  const eng::TaskId fade = start_task("IEHidePreloader", IEHidePreloader());
  co_await eng::wait_task(fade);
  eng::log("IEDonePreloader");
  // The wait above puts the interstitial after the fade, when the layer is already hidden; the
  // buttons slide in last.
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_ActivButton();
}

Task C_GameMananger::IEChoiseFinger(int _idFinger) {
  C_Variable& v = game_state();
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  if (c_hand) c_hand->f_DiactivAllFinger();
  // The buttons leave before the first wait and return after the second, so at least two seconds
  // pass before the player has them again.
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_DiactivButton();
  v.m_activButton = false;
  v.f_RemuveFinger(_idFinger);
  // IEReturnHend sets this back to 6 on the way out of the close-up.
  v.m_idStepLevel = 7;
  co_await eng::wait_seconds(1);
  if (c_hand) c_hand->f_ActivHandMuve(_idFinger);
  co_await eng::wait_seconds(1);
  if (c_hand) c_hand->f_ActivHand(false, _idFinger);
  if (c_fingers) c_fingers->f_ActivFinger(_idFinger);
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_ActivButton();
}

Task C_GameMananger::IEReturnHend() {
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_DiactivButton();
  if (c_draw) c_draw->f_DoneDraw();
  co_await eng::wait_seconds(1);
  C_Variable& v = game_state();
  v.m_idStepLevel = 6;
  if (c_fingers) {
    eng::Component* owner = c_fingers.component();
    // The task is started on the finger component, so it belongs to that component, and only its
    // id is awaited here. The hand is brought back once that task has ended.
    const eng::TaskId back = owner->start_task("IEDiactivFinger", c_fingers->IEDiactivFinger());
    co_await eng::wait_task(back);
  }
  if (c_hand) {
    c_hand->f_ActivHand(true, 0);
    c_hand->f_ActivHandMuve(5);
  }
  co_await eng::wait_seconds(1);
  if (C_UIController* ui = C_UIController::mc_this.get()) ui->f_ActivButton();
  // Copy: activating a button must not invalidate the walk over the list.
  const std::vector<int32_t> left = game_state().l_idFinger;
  if (c_hand)
    for (int32_t id : left) c_hand->f_ActivFingers(id, true);
}

void C_GameMananger::ReturnToMainMenu() { start_task("IEDoneGameBackToMenu", IEDoneGameBackToMenu()); }

Task C_GameMananger::IEDoneGameBackToMenu() { return fade_to_black(true); }

// The reload lands at the end of this frame, after it is drawn: the black stays up for this last
// frame, and the reloaded scene's start hides it.
void C_GameMananger::reload_under_black() {
  set_overlay(1);
  eng::log("GamesFinishAndCallback");
  game_object().world().request_reload();
}

void C_GameMananger::ReturnToMainMenuAfterPhoto() { start_task("IEDoneGameAfterPhoto", IEDoneGameAfterPhoto()); }

Task C_GameMananger::IEDoneGameAfterPhoto() {
  const eng::Time& time = game_object().world().time();
  if (mh_preloader) mh_preloader->set_active(true);
  eng::RampD to_black(0, 1, kFadeRate, eng::End::Passed);
  while (to_black.step(time.delta)) {
    set_overlay(static_cast<float>(to_black.value()));
    co_await eng::next_frame();
  }
  // Full black is set before the photo frame goes and the final animation starts, so neither
  // change shows.
  set_overlay(1);
  if (screenchotPhoto) screenchotPhoto->HidePhotoFrame();
  if (character) character->ActivateFinalAnimation();
  eng::RampD from_black(1, 0, kFadeRate, eng::End::Passed);
  while (from_black.step(time.delta)) {  // its first step runs in this same frame
    set_overlay(static_cast<float>(from_black.value()));
    co_await eng::next_frame();
  }
  set_overlay(0);
  // The overlay is clear during this wait. With three fades of about 1.25 s each, the reload comes
  // roughly 11.75 s after the task began.
  co_await eng::wait_seconds(8);
  eng::RampD to_black_again(0, 1, kFadeRate, eng::End::Passed);
  while (to_black_again.step(time.delta)) {
    set_overlay(static_cast<float>(to_black_again.value()));
    co_await eng::next_frame();
  }
  if (character) character->Deactivate();
  reload_under_black();
}

void SetupFrameRate::start() {
  eng::FramePacing::vsync_count = 0;
  eng::FramePacing::target_frame_rate = 60;
}
