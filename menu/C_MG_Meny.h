// The main menu controller: shows the menu layer, pins its two anchors to the screen's top
// corners, starts the intro and slides the buttons in, then hands over to the game manager
// (Play) or to the gallery (Gallery) once the buttons have left. Leans on the shell's shared
// state (the input gate), the game manager's fades and the gallery's port.
#pragma once
#include "engine/core/object.h"
#include "shell/ports.h"

class C_MenyAnimation;
class C_ButtonPlay;
class C_Button_SoundTrigger;
class C_ButtonGallery;

class C_MG_Meny : public eng::Component, public ControllerPort, public MenuPort {
 public:
  eng::Ref<C_MenyAnimation> c_menyAnimation;
  eng::Ref<C_ButtonPlay> c_buttonPlay;
  eng::Ref<C_Button_SoundTrigger> c_Button_Sound;
  eng::Ref<C_ButtonGallery> c_buttonGallery;
  eng::Ref<eng::GameObject> mg_bg;           // the menu's background and decoration layer
  eng::Ref<eng::GameObject> mt_leftAnchor;   // placed at the screen's top-left corner
  eng::Ref<eng::GameObject> mt_rightAnchor;  // placed at the top-right corner, 9 units before the camera
  Link<GalleryPort> c_gallery;               // the gallery (set in the scene)
  static inline eng::Ref<C_MG_Meny> mc_this;

  InitOrder init_order() const override { return InitOrder::Menu; }
  // Registers, shows mg_bg, places the anchors, starts the intro and IEActivButton.
  void f_Init() override;
  // A new screen size: the anchors move to the new corners and the buttons in view follow.
  void on_screen_resize() override;
  // Play and Sound slide in, Gallery half a second later; then the input gate opens.
  eng::Task IEActivButton();
  // Closes the input gate at once, ends a slide-in still under way and sends the buttons away
  // before the game starts.
  void StartGame();
  eng::Task IEDeactivateButtonsAndStartGame();
  void OpenGallery();
  // Buttons out, fade to black, menu hidden, then the gallery's f_Activate (which fades the
  // screen in again).
  eng::Task IEDeactivateButtonsAndOpenGallery();
  // Stops the intro where it is and hides mg_bg.
  void f_DiactivLevel() override;

 private:
  // Left anchor at the top-left corner (its z kept), right anchor at the top-right corner 9
  // units in front of the camera.
  void place_anchors();
  // The buttons leave in two beats: Gallery first, Sound and Play half a second later.
  void gallery_away();
  void sound_and_play_away();
};
