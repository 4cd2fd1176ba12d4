// The sound manager: every sound of the game through four sources (music, clicks, one-shot
// effects, one looping effect), chosen by index in three fixed clip tables. A click or effect
// asked for while its source still plays is dropped, so rapid presses never stack sounds.
#pragma once
#include <array>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "shell/ports.h"

class C_SaundMananger : public eng::Component, public ControllerPort, public SoundPort {
 public:
  eng::Ref<eng::AudioSource> ma_bg, ma_ui, ma_other, ma_otherLoop;
  std::vector<std::shared_ptr<eng::AudioClip>> ma_bgClip;     // 2: menu music, workshop music
  std::vector<std::shared_ptr<eng::AudioClip>> ma_uiClip;     // 9 clicks
  std::vector<std::shared_ptr<eng::AudioClip>> ma_otherClip;  // 5 effects
  static inline eng::Ref<C_SaundMananger> mc_this;

  static const std::array<const char*, 2> kBgPaths;
  static const std::array<const char*, 9> kUiPaths;
  static const std::array<const char*, 5> kOtherPaths;
  // Every clip of the three tables, music first (the biggest decodes).
  static std::vector<std::string> clip_paths();

  InitOrder init_order() const override { return InitOrder::Sound; }
  void f_Init() override;
  void f_AddSaund();
  // Fades the menu music out over about a second, then the workshop music in.
  void f_ActivBG() override;
  eng::Task IEBG();
  void f_Clik(int _id) override;
  void f_Saund(int _id) override;
  // While the loop plays, a call with another index changes nothing.
  void f_SaundLoop(int _id);
  // Stops the loop and forgets its clip, so the next f_SaundLoop starts afresh.
  void f_StopSaundLoop();

 private:
  static void play_unless_busy(eng::AudioSource* src, const std::shared_ptr<eng::AudioClip>& clip);
};
