// Menu controller: start-up, the two ways out (workshop and gallery) and hiding the menu.
#include "menu/C_MG_Meny.h"

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "menu/C_MenyAnimation.h"
#include "menu/menu_buttons.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"

using eng::Task;

void C_MG_Meny::f_Init() {
  if (!mc_this) mc_this = this;
  if (eng::GameObject* bg = mg_bg.get()) bg->set_active(true);
  place_anchors();
  if (C_MenyAnimation* intro = c_menyAnimation.get()) intro->f_StartGame();
  start_task("IEActivButton", IEActivButton());
}

void C_MG_Meny::place_anchors() {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
  if (eng::GameObject* a = mt_leftAnchor.get()) {
    const float x = cam->screen_to_world({0, 0, 0}).x, y = cam->screen_to_world({0, h, 0}).y;
    a->transform.set_position({x, y, a->transform.position().z});
  }
  if (eng::GameObject* a = mt_rightAnchor.get()) a->transform.set_position(cam->screen_to_world({w, h, 9}));
}

void C_MG_Meny::on_screen_resize() {
  place_anchors();
  // Gallery and Sound rest at places worked out from their anchor's x.
  if (C_ButtonGallery* b = c_buttonGallery.get()) b->f_FollowParent();
  if (C_Button_SoundTrigger* b = c_Button_Sound.get()) b->f_FollowParent();
}

Task C_MG_Meny::IEActivButton() {
  if (C_ButtonPlay* b = c_buttonPlay.get()) b->f_ActivButton();
  if (C_Button_SoundTrigger* b = c_Button_Sound.get()) b->f_ActivButton();
  co_await eng::wait_seconds(0.5f);
  if (C_ButtonGallery* b = c_buttonGallery.get()) b->f_ActivButton();
  game_state().m_activButton = true;
}

void C_MG_Meny::StartGame() {
  game_state().m_activButton = false;
  // A press during the first half second (the gate is already open then) must not be followed by
  // Gallery sliding in and the gate opening again while the menu leaves.
  stop_task("IEActivButton");
  start_task("IEDeactivateButtonsAndStartGame", IEDeactivateButtonsAndStartGame());
}

void C_MG_Meny::gallery_away() {
  if (C_ButtonGallery* b = c_buttonGallery.get()) b->f_DiactivButton();
}

void C_MG_Meny::sound_and_play_away() {
  if (C_Button_SoundTrigger* b = c_Button_Sound.get()) b->f_DiactivButton();
  if (C_ButtonPlay* b = c_buttonPlay.get()) b->f_DiactivButton();
}

Task C_MG_Meny::IEDeactivateButtonsAndStartGame() {
  gallery_away();
  co_await eng::wait_seconds(0.5f);
  sound_and_play_away();
  // The manager fades to black, calls f_DiactivLevel and opens the workshop.
  if (C_GameMananger* gm = C_GameMananger::mc_this.get()) gm->start_task("IEStartGame", gm->IEStartGame());
}

void C_MG_Meny::OpenGallery() {
  start_task("IEDeactivateButtonsAndOpenGallery", IEDeactivateButtonsAndOpenGallery());
}

Task C_MG_Meny::IEDeactivateButtonsAndOpenGallery() {
  // As with Play: a slide-in still under way must not bring Gallery back or reopen the gate.
  stop_task("IEActivButton");
  gallery_away();
  co_await eng::wait_seconds(0.5f);
  sound_and_play_away();
  C_GameMananger* gm = C_GameMananger::mc_this.get();
  if (gm) co_await eng::wait_task(gm->start_task("IEStartPreloader", gm->IEStartPreloader()));
  f_DiactivLevel();
  if (c_gallery) c_gallery->f_Activate();
}

void C_MG_Meny::f_DiactivLevel() {
  if (C_MenyAnimation* intro = c_menyAnimation.get()) intro->stop_all_tasks();
  if (eng::GameObject* bg = mg_bg.get()) bg->set_active(false);
}
