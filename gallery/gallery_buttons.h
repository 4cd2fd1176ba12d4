// The gallery's seven buttons on the shared animated-button behaviour: previous and next page
// (tinted by whether they can be pressed), home and back, and the zoom's close, delete and share,
// which leave with a call once their slide has ended.
#pragma once
#include <functional>

#include "engine/render/sprite_renderer.h"
#include "gallery/C_MG_Gallery.h"
#include "shell/C_AnimatedButton.h"

class C_GalleryButton : public C_AnimatedButton {
 public:
  using C_AnimatedButton::C_AnimatedButton;
  eng::Ref<C_MG_Gallery> gallery;
};

// Previous and next: slide up from below their anchor; a press counts only while interactable.
class C_GalleryPageButton : public C_GalleryButton, public PageButtonPort {
 public:
  C_GalleryPageButton();
  eng::Ref<eng::SpriteRenderer> spriteRenderer;
  eng::Color interactableColor = eng::Color::white();
  eng::Color nonInteractableColor{1, 1, 1, 0.45f};

  bool Interactable() const override { return interactable; }
  void Interactable(bool value) override;
  void f_ActivButton() override { C_AnimatedButton::f_ActivButton(); }
  void f_DiactivButton() override { C_AnimatedButton::f_DiactivButton(); }
  void f_RestartPos() override { C_AnimatedButton::f_RestartPos(); }
  void on_press() override;

 private:
  bool interactable = false;
};

class C_ButtonPrevPage : public C_GalleryPageButton {
 protected:
  void action() override;
};

// Asks for an interstitial on every honoured press, before the page changes.
class C_ButtonNextPage : public C_GalleryPageButton {
 protected:
  void action() override;
};

// Home and back: slide in from the left edge.
class C_ButtonGalleryHome : public C_GalleryButton {
 public:
  C_ButtonGalleryHome();

 protected:
  void action() override;  // the gallery leaves, then the game manager goes back to the menu
};

class C_ButtonGalleryBack : public C_GalleryButton {
 public:
  C_ButtonGalleryBack();

 protected:
  void action() override;
};

// Close, delete and share: on screen only while a photo is zoomed.
class C_GalleryZoomButton : public C_GalleryButton, public ZoomButtonPort {
 public:
  C_GalleryZoomButton();
  // A slide in cancels a call still waiting for an earlier slide out.
  void f_ActivButton() override;
  void f_DiactivButton() override { C_AnimatedButton::f_DiactivButton(); }
  void f_DiactivButton(std::function<void()> onAnimEnd) override;
  void f_RestartPos() override { C_AnimatedButton::f_RestartPos(); }
  eng::Task IEMuveEnd(std::function<void()> onAnimEnd);
};

class C_ButtonClose : public C_GalleryZoomButton {
 protected:
  void action() override;
};

class C_ButtonDelete : public C_GalleryZoomButton {
 protected:
  void action() override;
};

class C_ButtonShare : public C_GalleryZoomButton {
 protected:
  void action() override;
};
