// Slide values and actions of the gallery's buttons.
#include "gallery/gallery_buttons.h"

#include "services/AdsPlugin.h"
#include "shell/C_GameMananger.h"

namespace {
// Shared by the page buttons and the zoom buttons, so a change here moves all five: in along Y
// from -0.5 to 0, and out to -0.5 again.
constexpr ButtonDef kBottomRow{.axis = ButtonDef::Axis::Y, .in_from = -0.5f, .in_to = 0, .out_to = -0.5f,
                               .park = 0.7f, .pulse = true, .click = 4, .act_at_end = false, .keep_cross = true};
constexpr ButtonDef kLeftEdge{.axis = ButtonDef::Axis::X, .in_from = -0.2f, .in_to = 0.15f, .out_to = -0.2f,
                              .park = -0.7f, .pulse = true, .click = 3, .act_at_end = false};
}  // namespace

C_GalleryPageButton::C_GalleryPageButton() : C_GalleryButton(kBottomRow) {}

// The flag is stored even when there is no renderer to tint, so presses follow it regardless of
// the picture.
void C_GalleryPageButton::Interactable(bool value) {
  interactable = value;
  if (eng::SpriteRenderer* r = spriteRenderer.get()) r->color = value ? interactableColor : nonInteractableColor;
}

// The test stands before the base handler, so a press on a dimmed button starts nothing of the
// shared press behaviour.
void C_GalleryPageButton::on_press() {
  if (!interactable) return;
  C_AnimatedButton::on_press();
}

void C_ButtonPrevPage::action() {
  if (C_MG_Gallery* g = gallery.get()) g->PrevPage();
}

void C_ButtonNextPage::action() {
  // Kept apart from the gallery call: with no ads instance the page still turns.
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  if (C_MG_Gallery* g = gallery.get()) g->NextPage();
}

C_ButtonGalleryHome::C_ButtonGalleryHome() : C_GalleryButton(kLeftEdge) {}

void C_ButtonGalleryHome::action() {
  C_MG_Gallery* g = gallery.get();
  if (!g) return;
  g->f_Hide();
  if (C_GameMananger* gm = g->gameManager.get()) gm->start_task("IEDoneGameBackToMenu", gm->IEDoneGameBackToMenu());
}

C_ButtonGalleryBack::C_ButtonGalleryBack() : C_GalleryButton(kLeftEdge) {}

void C_ButtonGalleryBack::action() {
  if (C_MG_Gallery* g = gallery.get()) g->f_Back();
}

C_GalleryZoomButton::C_GalleryZoomButton() : C_GalleryButton(kBottomRow) {}

void C_GalleryZoomButton::f_ActivButton() {
  // A waiter left running would call back once no slide was running, although the button had been
  // asked back on screen.
  stop_task("IEMuveEnd");
  C_AnimatedButton::f_ActivButton();
}

void C_GalleryZoomButton::f_DiactivButton(std::function<void()> onAnimEnd) {
  // The slide starts before the waiter. In the other order the waiter could find no "IEMuve"
  // running and call back at once.
  C_AnimatedButton::f_DiactivButton();
  start_task("IEMuveEnd", IEMuveEnd(std::move(onAnimEnd)));
}

// The callback is taken by value because the task outlives the caller's statement; a reference
// could dangle across the frame waits. With no slide running it is called without waiting, and an
// empty one is skipped.
eng::Task C_GalleryZoomButton::IEMuveEnd(std::function<void()> onAnimEnd) {
  while (running_count("IEMuve") > 0) co_await eng::next_frame();
  if (onAnimEnd) onAnimEnd();
}

void C_ButtonClose::action() {
  if (C_MG_Gallery* g = gallery.get()) g->CloseZoomedScreenshot();
}

void C_ButtonDelete::action() {
  if (C_MG_Gallery* g = gallery.get()) g->DeleteScreenshot();
}

void C_ButtonShare::action() {
  if (C_MG_Gallery* g = gallery.get()) g->ShareScreenshot();
}
