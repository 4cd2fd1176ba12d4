// Sound manager: the clip tables, the music change and the drop-while-playing rule.
#include "shell/C_SaundMananger.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"

// Loads the clips by table position and plays them through separate sources for music, clicks,
// other sounds and loops. f_Init must run before a sound is asked for, because the clip lists are
// empty until f_AddSaund fills them. An id is a position in its table, so reordering a table
// changes what callers hear.
const std::array<const char*, 2> C_SaundMananger::kBgPaths = {"Saund/BG/BG_0", "Saund/BG/BG_1"};
const std::array<const char*, 9> C_SaundMananger::kUiPaths = {
    "Saund/UI/Play", "Saund/UI/Quit", "Saund/UI/Rating", "Saund/UI/Home",   "Saund/UI/Next",
    "Saund/UI/Photo", "Saund/UI/Item", "Saund/UI/ChoiseFinger", "Saund/UI/Decor"};
const std::array<const char*, 5> C_SaundMananger::kOtherPaths = {
    "Saund/Other/PanelMuve_0", "Saund/Other/PanelMuve_1", "Saund/Other/Draw", "Saund/Other/Spary",
    "Saund/Other/Sponge"};

std::vector<std::string> C_SaundMananger::clip_paths() {
  std::vector<std::string> out(kBgPaths.begin(), kBgPaths.end());
  out.insert(out.end(), kUiPaths.begin(), kUiPaths.end());
  out.insert(out.end(), kOtherPaths.begin(), kOtherPaths.end());
  return out;
}

void C_SaundMananger::f_Init() {
  if (!mc_this) mc_this = this;
  f_AddSaund();
}

void C_SaundMananger::f_AddSaund() {
  auto load = [](auto& table, auto& out) {
    // Sized to the table first, so clip i belongs to path i; a second call replaces the old
    // entries instead of appending.
    out.assign(table.size(), nullptr);
    for (size_t i = 0; i < table.size(); ++i) out[i] = eng::AudioClip::load(table[i]);
  };
  load(kBgPaths, ma_bgClip);
  load(kUiPaths, ma_uiClip);
  load(kOtherPaths, ma_otherClip);
}

void C_SaundMananger::f_ActivBG() { start_task("IEBG", IEBG()); }

eng::Task C_SaundMananger::IEBG() {
  // The menu music fades out, the game music starts and fades in, at one volume unit a second.
  // Each fade writes its first step as it starts and shows it for a frame of its own.
  const eng::Time& time = game_object().world().time();
  eng::Ramp out(1, 0, 1, eng::End::Reached);
  out.advance(time.delta);
  do {
    if (ma_bg) ma_bg->set_volume(out.value());
    co_await eng::next_frame();
  } while (out.step(time.delta));
  if (ma_bg) {
    // Falls back to no clip when the music list has not been loaded, instead of reading past its
    // end.
    ma_bg->clip = ma_bgClip.size() > 1 ? ma_bgClip[1] : nullptr;
    ma_bg->play();
  }
  eng::Ramp in(0, 1, 1, eng::End::Reached);
  in.advance(time.delta);
  do {
    if (ma_bg) ma_bg->set_volume(in.value());
    co_await eng::next_frame();
  } while (in.step(time.delta));
}

// A request made while the source is playing is dropped, not queued, and the running clip stays.
void C_SaundMananger::play_unless_busy(eng::AudioSource* src, const std::shared_ptr<eng::AudioClip>& clip) {
  if (!src || src->is_playing()) return;
  src->clip = clip;
  src->play();
}

// The id is checked even when the source is busy: at() throws std::out_of_range for one past the
// table, and a negative id becomes a huge index and throws too. Id 4 picks "Saund/UI/Next".
void C_SaundMananger::f_Clik(int _id) { play_unless_busy(ma_ui.get(), ma_uiClip.at(static_cast<size_t>(_id))); }
void C_SaundMananger::f_Saund(int _id) {
  play_unless_busy(ma_other.get(), ma_otherClip.at(static_cast<size_t>(_id)));
}
// While a loop plays, asking for another id changes nothing; f_StopSaundLoop has to come first.
void C_SaundMananger::f_SaundLoop(int _id) {
  play_unless_busy(ma_otherLoop.get(), ma_otherClip.at(static_cast<size_t>(_id)));
}

void C_SaundMananger::f_StopSaundLoop() {
  if (!ma_otherLoop) return;
  ma_otherLoop->stop();
  ma_otherLoop->clip = nullptr;
}
