// Actions and slide keys of the menu buttons.
#include "menu/menu_buttons.h"

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/platform/services.h"
#include "menu/C_MG_Meny.h"
#include "services/AdsPlugin.h"
#include "shell/C_Variable.h"

namespace {
// World x of the button's parent (0 for a root), read at each slide-in so the keys follow the
// anchors wherever f_Init put them on this screen.
float parent_world_x(const eng::Transform& t) { return t.parent() ? t.parent()->position().x : 0.f; }
}  // namespace

void C_ButtonPlay::action() {
  if (C_MG_Meny* menu = C_MG_Meny::mc_this.get()) menu->StartGame();
}

void C_ButtonGallery::on_press() {
  const bool accepted = takes_press();
  C_AnimatedButton::on_press();
  if (accepted) game_state().m_activButton = false;
}

void C_ButtonGallery::action() {
  if (AdsPlugin* ads = AdsPlugin::Instance.get()) ads->ShowInterstitialAd();
  if (C_MG_Meny* menu = C_MG_Meny::mc_this.get())
    menu->start_task("IEDeactivateButtonsAndOpenGallery", menu->IEDeactivateButtonsAndOpenGallery());
}

std::pair<float, float> C_ButtonGallery::in_keys() const { return {-0.2f, -0.5f * parent_world_x(trans())}; }

void C_Button_SoundTrigger::awake() {
  C_AnimatedButton::awake();
  if (!ms_icon) ms_icon = trans().game_object().get<eng::SpriteRenderer>();
}

void C_Button_SoundTrigger::show_icon() {
  if (eng::SpriteRenderer* r = ms_icon.get()) r->sprite = sound ? spriteOn : spriteOff;
}

void C_Button_SoundTrigger::f_ActivButton() {
  show_icon();
  C_AnimatedButton::f_ActivButton();
}

std::pair<float, float> C_Button_SoundTrigger::in_keys() const { return {-0.2f, -parent_world_x(trans())}; }

void C_Button_SoundTrigger::SoundTrigger() {
  const bool old = sound;
  sound = !old;
  // The sound manager is not told: its sources pause and resume with every other one.
  eng::Audio::set_paused(old);
  show_icon();
}

void C_ButtonExit::action() { platform::quit(); }

void C_ButtonRating::action() { platform::open_url(settings::kRatingPage); }

void C_Button_MoreGames::action() { platform::open_url(settings::kDeveloperPage); }
