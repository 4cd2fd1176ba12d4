// The six buttons of the main menu on the shared animated-button behaviour: Play, Gallery, the
// sound switch, and Exit, Rating and More games (the game's menu does not place these three, and
// nothing in the menu slides them; their rows hold wherever a scene puts them). Each gives its
// row of slide keys, click and action; see C_AnimatedButton.
#pragma once
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "shell/C_AnimatedButton.h"

// Slides down from above the screen; starts the game at the press itself.
class C_ButtonPlay : public C_AnimatedButton {
 public:
  C_ButtonPlay()
      : C_AnimatedButton({.axis = ButtonDef::Axis::Y, .in_from = 1.3f, .in_to = -0.2f, .out_to = 1.3f, .park = 1.3f,
                          .click = 0}) {}
 protected:
  void action() override;  // the menu's StartGame
};

// Slides in from the left to half-way between its parent and the screen's centre line.
class C_ButtonGallery : public C_AnimatedButton {
 public:
  C_ButtonGallery()
      : C_AnimatedButton({.in_from = -0.2f, .out_to = -0.2f, .park = -0.7f, .click = 2, .act_at_end = true}) {}
  // The press closes the input gate at once, so Play cannot start a game while the gallery opens.
  void on_press() override;
 protected:
  void action() override;  // interstitial request, then the menu's IEDeactivateButtonsAndOpenGallery
  std::pair<float, float> in_keys() const override;
};

// The sound switch. `sound` is the player's choice for the whole process (not saved): off pauses
// every source of the game through the global audio pause.
class C_Button_SoundTrigger : public C_AnimatedButton {
 public:
  eng::SpritePtr spriteOn, spriteOff;
  eng::Ref<eng::SpriteRenderer> ms_icon;  // none: the renderer on the button's own object
  static inline bool sound = true;

  C_Button_SoundTrigger()
      : C_AnimatedButton({.in_from = -0.2f, .out_to = -0.2f, .park = -0.7f, .click = 1, .act_at_end = true}) {}
  void awake() override;
  // Shows the icon of the present state, then slides in onto the screen's centre line.
  void f_ActivButton() override;
  void SoundTrigger();

 protected:
  void action() override { SoundTrigger(); }
  std::pair<float, float> in_keys() const override;

 private:
  void show_icon();
};

class C_ButtonExit : public C_AnimatedButton {
 public:
  C_ButtonExit()
      : C_AnimatedButton({.in_from = -0.2f, .in_to = 0.23f, .out_to = -0.2f, .park = -0.7f, .click = 1,
                          .act_at_end = true}) {}
 protected:
  void action() override;  // quits the application
};

class C_ButtonRating : public C_AnimatedButton {
 public:
  C_ButtonRating()
      : C_AnimatedButton({.in_from = 0.2f, .in_to = -0.15f, .out_to = 0.2f, .park = 0.7f, .click = 2,
                          .act_at_end = true}) {}
 protected:
  void action() override;  // opens the rating page (settings::kRatingPage)
};

class C_Button_MoreGames : public C_AnimatedButton {
 public:
  C_Button_MoreGames()
      : C_AnimatedButton({.in_from = -0.9f, .in_to = 0.05f, .out_to = -0.9f, .park = -0.9f, .click = 1,
                          .act_at_end = true}) {}
 protected:
  void action() override;  // opens the developer page of this build's settings
};
