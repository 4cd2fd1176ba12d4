// Sound manager and the workshop buttons: the gate, dropped clicks, the loop source, the music
// change, slides that leave from where they are, the press pulse, and the photo button.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "shell/workshop_buttons.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
void shell_and_buttons(World& w) {
  SceneContext ctx{w};
  build_shell(ctx);
  build_buttons(ctx);
}

struct Buttons : ::testing::Test {
  test::SceneHarness h{shell_and_buttons};
  void SetUp() override {
    h.load();
    h.step();
    workshop().set_active(true);  // on stage, as once the workshop has faded in
  }
  GameObject& workshop() { return *C_GameMananger::mc_this->mg_bgGame; }
  C_SaundMananger& sound() { return *C_SaundMananger::mc_this; }
  TestAudioBackend& audio() { return *Audio::test_backend(); }
  int started(const std::string& clip) {
    int n = 0;
    for (auto& s : audio().started())
      if (s.clip == clip) ++n;
    return n;
  }
  template <class B>
  B& button(const char* name) {
    return *h.world.find_by_name(name)->get<B>();
  }
};
}  // namespace

TEST_F(Buttons, MusicStartsOnTheMenuTuneAndEveryClipLoads) {
  ASSERT_TRUE(sound().ma_bg->is_playing());
  EXPECT_EQ(sound().ma_bg->clip->name(), "Saund/BG/BG_0");
  // Callers play by index, so every table holds its clips at their places.
  const std::pair<const std::vector<std::shared_ptr<AudioClip>>*, std::vector<std::string>> tables[] = {
      {&sound().ma_bgClip, {"Saund/BG/BG_0", "Saund/BG/BG_1"}},
      {&sound().ma_uiClip,
       {"Saund/UI/Play", "Saund/UI/Quit", "Saund/UI/Rating", "Saund/UI/Home", "Saund/UI/Next", "Saund/UI/Photo",
        "Saund/UI/Item", "Saund/UI/ChoiseFinger", "Saund/UI/Decor"}},
      {&sound().ma_otherClip,
       {"Saund/Other/PanelMuve_0", "Saund/Other/PanelMuve_1", "Saund/Other/Draw", "Saund/Other/Spary",
        "Saund/Other/Sponge"}},
  };
  for (auto& [table, paths] : tables) {
    ASSERT_EQ(table->size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      ASSERT_TRUE((*table)[i]) << paths[i];
      EXPECT_EQ((*table)[i]->name(), paths[i]);
    }
  }
  EXPECT_TRUE(sound().ma_otherLoop->loop);
}

TEST_F(Buttons, TwoClicksInOneFrameOnlyTheFirstIsHeard) {
  sound().f_Clik(4);
  sound().f_Clik(6);
  h.step();
  EXPECT_EQ(started("Saund/UI/Next"), 1);
  EXPECT_EQ(started("Saund/UI/Item"), 0);
  h.run_seconds(1.5f);  // the click has ended: the next one plays
  sound().f_Clik(6);
  EXPECT_EQ(started("Saund/UI/Item"), 1);
}

TEST_F(Buttons, TheLoopKeepsItsFirstIndexUntilStopped) {
  sound().f_SaundLoop(2);
  h.run_seconds(0.5f);
  sound().f_SaundLoop(4);
  EXPECT_EQ(sound().ma_otherLoop->clip->name(), "Saund/Other/Draw");
  h.run_seconds(5);  // far past the clip's length: it loops
  EXPECT_TRUE(sound().ma_otherLoop->is_playing());
  sound().f_StopSaundLoop();
  EXPECT_FALSE(sound().ma_otherLoop->is_playing());
  EXPECT_FALSE(sound().ma_otherLoop->clip);
  sound().f_SaundLoop(4);
  EXPECT_EQ(sound().ma_otherLoop->clip->name(), "Saund/Other/Sponge");
}

TEST_F(Buttons, MusicChangeFadesOutSwitchesAndFadesInEachTime) {
  for (int round = 0; round < 2; ++round) {
    sound().f_ActivBG();
    float lowest = 1;
    bool switched = false;
    for (int f = 0; f < 150; ++f) {
      h.step();
      lowest = std::min(lowest, sound().ma_bg->volume());
      switched |= sound().ma_bg->clip->name() == "Saund/BG/BG_1" && lowest <= 0.f;
    }
    EXPECT_LE(lowest, 0.f) << round;
    EXPECT_TRUE(switched) << round;
    EXPECT_FLOAT_EQ(sound().ma_bg->volume(), 1.f) << round;
  }
  EXPECT_EQ(started("Saund/BG/BG_1"), 2);
}

TEST_F(Buttons, HidingHalfwayThroughTheSlideInLeavesFromWhereItIs) {
  auto& next = button<C_ButtonNext>("ButtonNext");
  Transform& t = next.transform();
  EXPECT_FLOAT_EQ(t.local_position.x, 0.7f);  // parked by the step controller
  next.f_ActivButton();
  h.run_seconds(0.5f);
  const float mid = t.local_position.x;
  EXPECT_NEAR(mid, 0.025f, 0.02f);  // half-way between 0.2 and -0.15
  next.f_DiactivButton();
  EXPECT_NEAR(t.local_position.x, mid, 0.002f);  // first step of the new slide: no jump
  float prev = t.local_position.x;
  for (int f = 0; f < 70; ++f) {
    h.step();
    EXPECT_GE(t.local_position.x + 1e-6f, prev);  // heads straight out
    EXPECT_LE(t.local_position.x - prev, 0.02f);
    prev = t.local_position.x;
  }
  EXPECT_FLOAT_EQ(t.local_position.x, 0.2f);
  EXPECT_EQ(next.running_count("IEMuve"), 0);
}

TEST_F(Buttons, APressWhileTheGateIsClosedDoesNothing) {
  auto& home = button<C_ButtonHome>("ButtonHome");
  home.f_ActivButton();
  h.run_seconds(1.1f);
  game_state().m_activButton = false;
  const size_t sounds = audio().started().size();
  ASSERT_TRUE(h.press("ButtonHome"));
  EXPECT_EQ(audio().started().size(), sounds);
  EXPECT_EQ(home.running_count("IEScale"), 0);
  EXPECT_EQ(home.transform().local_scale, Vec3(1, 1, 1));
  EXPECT_FALSE(log_has("GamesFinishAndCallback"));
}

// A button that is not in view, or whose screen is not on stage, ignores a press even where it
// can be seen: a change of screen shape may bring a parked button into sight.
TEST_F(Buttons, OnlyAButtonInViewOnAScreenOnStageTakesAPress) {
  struct Case {
    const char* what;
    void (*before)(C_AnimatedButton&, GameObject& workshop);
    bool takes;
  };
  const Case cases[] = {
      {"in view", [](C_AnimatedButton& b, GameObject&) { b.f_ActivButton(); }, true},
      {"never slid in", [](C_AnimatedButton&, GameObject&) {}, false},
      {"sent away", [](C_AnimatedButton& b, GameObject&) { b.f_ActivButton(); b.f_DiactivButton(); }, false},
      {"parked", [](C_AnimatedButton& b, GameObject&) { b.f_ActivButton(); b.f_RestartPos(); }, false},
      {"workshop hidden", [](C_AnimatedButton& b, GameObject& w) { b.f_ActivButton(); w.set_active(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.load();
    h.step();
    workshop().set_active(true);
    auto& home = button<C_ButtonHome>("ButtonHome");
    c.before(home, workshop());
    h.run_seconds(1.1f);
    home.transform().local_position.x = 0.15f;  // in sight, wherever its state says it is
    EXPECT_EQ(home.takes_press(), c.takes);
    const int clicks = started("Saund/UI/Home");
    ASSERT_TRUE(h.press("ButtonHome"));
    EXPECT_EQ(started("Saund/UI/Home"), clicks + (c.takes ? 1 : 0));
    EXPECT_EQ(C_GameMananger::mc_this->running_count("IEDoneGameBackToMenu"), c.takes ? 1 : 0);
    EXPECT_TRUE(game_state().m_activButton);
  }
}

TEST_F(Buttons, ThePulsePassesBothBoundsAndSettlesAtOne) {
  auto& next = button<C_ButtonNext>("ButtonNext");
  float lo = 1, hi = 1;
  next.start_task("IEScale", next.IEScale());
  while (next.running_count("IEScale") > 0) {
    h.step();
    lo = std::min(lo, next.transform().local_scale.x);
    hi = std::max(hi, next.transform().local_scale.x);
  }
  EXPECT_LE(lo, 0.9f);
  EXPECT_GE(hi, 1.1f);
  const float end = next.transform().local_scale.x;
  EXPECT_LE(end, 1.f);
  EXPECT_GE(end, 1.f - h.kStep - 1e-4f);
}

TEST_F(Buttons, HomePressClicksPulsesAndLeavesForTheMenu) {
  auto& home = button<C_ButtonHome>("ButtonHome");
  home.f_ActivButton();
  h.run_seconds(1.1f);
  ASSERT_TRUE(h.press("ButtonHome"));
  EXPECT_EQ(started("Saund/UI/Home"), 1);
  EXPECT_EQ(home.running_count("IEScale"), 1);
  h.run_seconds(1.4f);
  EXPECT_TRUE(log_has("GamesFinishAndCallback"));
}

TEST_F(Buttons, ThePhotoButtonClosesTheGate) {
  auto& photo = button<C_ButtonPhoto>("ButtonPhoto");
  photo.f_ActivButton();
  h.run_seconds(1.1f);
  EXPECT_TRUE(game_state().m_activButton);
  ASSERT_TRUE(h.press("ButtonPhoto"));
  EXPECT_FALSE(game_state().m_activButton);
  EXPECT_EQ(started("Saund/UI/Photo"), 1);
  EXPECT_EQ(photo.running_count("IEScale"), 0);  // no pulse on this one
  EXPECT_GT(photo.running_count("IEMuve"), 0);   // f_ActivPhoto sends it away
  // The photo part ends the game after its animation; nothing ends it in its stead.
  EXPECT_EQ(C_GameMananger::mc_this->running_count("IEDoneGameAfterPhoto"), 0);
}

TEST_F(Buttons, EachWorkshopButtonKeepsItsRow) {
  struct Row {
    const char* name;
    float in_from, in_to, out_to, park;
    bool pulse;
    const char* click;
  };
  const Row rows[] = {
      {"ButtonBack", -0.2f, 0.15f, -0.2f, -0.7f, true, "Saund/UI/Home"},
      {"ButtonNext", 0.2f, -0.15f, 0.2f, 0.7f, true, "Saund/UI/Next"},
      {"ButtonPhoto", 0.2f, -0.15f, 0.2f, 0.7f, false, "Saund/UI/Photo"},
      {"ButtonHome", -0.2f, 0.15f, -0.2f, -0.7f, true, "Saund/UI/Home"},  // last: it leaves for the menu
  };
  for (const Row& r : rows)  // parked by the step controller, or authored there (Photo)
    EXPECT_FLOAT_EQ(button<C_AnimatedButton>(r.name).transform().local_position.x, r.park) << r.name;
  const float dt = h.kStep;
  for (const Row& r : rows) {
    auto& b = button<C_AnimatedButton>(r.name);
    Transform& t = b.transform();
    t.local_position.z = 0.3f;
    const float y = t.local_position.y;
    // Slide in: the first step runs inside the call, z is written as 0, y is kept.
    b.f_ActivButton();
    const float ease = 3 * dt * dt - 2 * dt * dt * dt;
    EXPECT_NEAR(t.local_position.x, r.in_from + (r.in_to - r.in_from) * ease, 1e-5f) << r.name;
    EXPECT_EQ(t.local_position.z, 0.f) << r.name;
    EXPECT_EQ(t.local_position.y, y) << r.name;
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(t.local_position.x, r.in_to) << r.name;
    // The press: the row's click, the pulse where the row has one.
    game_state().m_activButton = true;
    const int heard = started(r.click);
    ASSERT_TRUE(h.press(r.name)) << r.name;
    EXPECT_EQ(started(r.click), heard + 1) << r.name;
    EXPECT_EQ(b.running_count("IEScale"), r.pulse ? 1 : 0) << r.name;
    // Slide out and park.
    b.f_DiactivButton();
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(t.local_position.x, r.out_to) << r.name;
    b.f_RestartPos();
    EXPECT_FLOAT_EQ(t.local_position.x, r.park) << r.name;
    EXPECT_EQ(t.local_position.y, y) << r.name;
    h.run_seconds(1.5f);  // the click has ended
  }
}

// Input of a scene's first frame is delivered before any component has started, so a press can
// reach a button of a freshly (re)loaded scene whose game state is not registered yet.
TEST(ButtonsAtLoad, APressInTheFirstFrameOfASceneIsIgnored) {
  test::SceneHarness h{shell_and_buttons};
  h.load();
  GameObject* home = h.world.find_by_name("ButtonHome");
  home->transform.local_position.x = 0;  // on screen while its anchor still sits at the origin
  Input::inject_press(*h.screen_of("ButtonHome"));
  h.step();
  EXPECT_EQ(Audio::test_backend()->started_count("Saund/UI/Home"), 0);
  EXPECT_EQ(home->get<C_ButtonHome>()->running_count("IEScale"), 0);
  EXPECT_EQ(C_GameMananger::mc_this->running_count("IEDoneGameBackToMenu"), 0);
  ASSERT_TRUE(C_Variable::mc_this);  // the manager started in that frame and set everything up
  EXPECT_TRUE(game_state().m_activButton);
}
