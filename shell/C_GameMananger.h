// The game manager: initialises every controller in a fixed order when the scene starts, owns
// the black fade layer that covers each change of phase, and runs the big moves of a game
// (menu -> workshop, finger close-up and back, end of game) as frame tasks, ending every game
// with a reload of the one scene. SetupFrameRate fixes the frame pacing at start.
#pragma once
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "shell/ports.h"

class C_GameMananger : public eng::Component {
 public:
  eng::Ref<eng::GameObject> mg_bgGame;               // root of the workshop stage
  eng::Ref<eng::GameObject> mh_preloader;            // the fade layer
  eng::Ref<eng::SpriteRenderer> mh_spriteRenderer;   // its full-screen black overlay
  Link<CharacterPort> character;
  Link<PhotoPort> screenchotPhoto;
  Link<PaintPort> c_draw;  // the painting controller
  // The controllers of the other subsystems that the game's moves drive (set in the scene).
  Link<MenuPort> c_menu;
  Link<HandStagePort> c_hand;
  Link<FingerWorkPort> c_fingers;
  static inline eng::Ref<C_GameMananger> mc_this;

  // Alpha units per second. Fades add up their progress in double so that 75 frames of 1/60 s
  // make exactly one second and a quarter, as a designer would count them.
  static constexpr double kFadeRate = 0.8;

  void start() override;
  // Initialises the controllers in InitOrder, clears the overlay, hides fade layer and workshop.
  void f_Init();

  eng::Task IEStartGame();
  eng::Task IEStartPreloader();
  eng::Task IEHidePreloader();
  eng::Task IEHidePreloaderWithOutActivateGame();
  eng::Task IEDonePreloader();
  eng::Task IEChoiseFinger(int _idFinger);
  eng::Task IEReturnHend();
  void ReturnToMainMenu();
  eng::Task IEDoneGameBackToMenu();
  void ReturnToMainMenuAfterPhoto();
  eng::Task IEDoneGameAfterPhoto();

 private:
  void set_overlay(float alpha);
  eng::Task fade_to_black(bool then_reload);
  eng::Task fade_from_black(bool show_workshop);
  void reload_under_black();  // ends a game: the menu comes back by a scene reload
};

class SetupFrameRate : public eng::Component {
 public:
  void start() override;  // vertical sync off, 60 frames per second
};
