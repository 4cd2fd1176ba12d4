// Game shell: start-up state, fades, the step table and the input gate, finished-hand analytics
// with the saved counter, the finger choice and return, the photo ending, and reloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/storage/kv_store.h"
#include "scene/scene.h"
#include "services/AdsPlugin.h"
#include "services/MetricsController.h"
#include "services/Save.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
// Shared by the probes in this file and filled in call order, so comparing it with a list checks
// both what was called and the order. It is a global, so its entries outlast a scene reload and
// even a test; whoever needs a clean start has to clear it.
std::vector<std::string> journal;

struct ProbeBase : Component {
  std::string id;
  explicit ProbeBase(std::string name) : id(std::move(name)) {}
  // Entries read "id.what", for example "Home.in", so the same call on two probes can be told
  // apart by its prefix.
  void note(const std::string& what) { journal.push_back(id + "." + what); }
};

// Stands in for a button, a panel, the character or the ring controller.
struct ControlProbe : ProbeBase, ButtonPort, ColorPanelPort, CharacterPort, RingPort {
  using ProbeBase::ProbeBase;
  // Buttons and panels note the same words, "in" and "out", so the expected lists don't depend on
  // which of the two kinds a control is.
  void f_ActivButton() override { note("in"); }
  void f_DiactivButton() override { note("out"); }
  void f_RestartPos() override { note("park"); }
  void f_ActivPanel() override { note("in"); }
  void f_DiactivPanel() override { note("out"); }
  void f_TargetPanel() override { note("target"); }
  void Deactivate() override { note("Deactivate"); }
  void ActivateFinalAnimation() override { note("ActivateFinalAnimation"); }
  void DeactivateButtonsRingsAnimation() override { note("ringsOff"); }
};

// Stands in for the hand stage, the finger work, the painting, the instruments and the photo.
struct WorldProbe : ProbeBase, InstrumentPort, HandStagePort, FingerWorkPort, PaintPort, PhotoPort {
  using ProbeBase::ProbeBase;
  void f_RestartPos() override { note("park"); }
  void f_IntiPos() override { note("IntiPos"); }
  void f_StartGame() override { note("StartGame"); }
  void f_DiactivAllFinger() override { note("DiactivAllFinger"); }
  // std::to_string turns the bool into 0 or 1, so hiding the hand for finger 3 reads "ActivHand 0
  // 3".
  void f_ActivHand(bool a, int k) override { note("ActivHand " + std::to_string(a) + " " + std::to_string(k)); }
  void f_ActivHandMuve(int k) override { note("HandMuve " + std::to_string(k)); }
  // The id comes before the flag here, the reverse of f_ActivHand: "ActivFingers 4 1" is finger 4
  // switched on.
  void f_ActivFingers(int k, bool a) override { note("ActivFingers " + std::to_string(k) + " " + std::to_string(a)); }
  void f_ActivFinger(int k) override { note("ActivFinger " + std::to_string(k)); }
  // A coroutine that takes 1.25 s, so that waiting for it leaves a trace: a caller that awaits it
  // makes its next calls after the "end" entry, while one that merely starts it would get entries
  // in between.
  Task IEDiactivFinger() override {
    note("IEDiactivFinger begin");
    co_await wait_seconds(1.25f);
    note("IEDiactivFinger end");
  }
  void f_NextStep() override { note("NextStep"); }
  void f_Init() override { note("PaintInit"); }
  void f_ActivDraw(int id, Transform&) override { note("ActivDraw " + std::to_string(id)); }
  void f_DoneDraw() override { note("DoneDraw"); }
  void f_SetActivDraw(bool on) override { note(on ? "DrawOn" : "DrawOff"); }
  void f_Photo() override { note("Photo"); }
  void HidePhotoFrame() override { note("HidePhotoFrame"); }
};

// The real shell part of the scene, with probes wired in place of every other subsystem.
void build_shell_with_probes(World& w) {
  SceneContext ctx{w};
  // This has to come before the wiring below, which goes through the ui and manager pointers that
  // the call leaves in the context.
  build_shell(ctx);
  // The name serves both as the object's name in the world and as the prefix of its journal
  // entries.
  auto probe = [&](const std::string& name) { return w.create(name)->add<ControlProbe>(name); };
  C_UIController* ui = ctx.ui;
  ui->c_buttonBack = probe("Back");
  ui->c_buttonHome = probe("Home");
  ui->c_buttonNext = probe("Next");
  ui->c_buttonPhoto = probe("Photo");
  ui->c_panelMuver = probe("Muver");
  ui->c_panelCanvasLack = probe("Lack");
  for (int i = 0; i < 3; ++i) ui->c_panelCanvasColor[i] = probe("Color" + std::to_string(i));
  ui->c_panelCanvasOrnament = probe("Ornament");
  ui->c_panelCanvasOrnamentNext = probe("OrnamentNext");
  ui->c_panelCanvasDecor = probe("Decor");
  ui->c_panelCanvasDrawing = probe("Drawing");
  ui->c_panelCharacter = probe("PCharacter");
  ui->c_panelNail = probe("PNail");
  ui->c_panelBackground = probe("PBackground");
  ui->c_panelHandMehndi = probe("PMehndi");
  ui->c_panelRing = probe("PRing");
  ControlProbe* character = probe("Character");
  // One character probe goes to the UI controller and to the manager, so calls from either side
  // land under the same "Character" id.
  ui->character = character;
  ctx.manager->character = character;
  ui->c_ring = probe("Ring");
  // A single probe fills all the world-side ports, so the calls to the hand, fingers, paint,
  // instrument and photo form one sequence under "World".
  auto* world_probe = w.create("World")->add<WorldProbe>("World");
  ctx.manager->screenchotPhoto = world_probe;
  ctx.manager->c_draw = world_probe;
  ctx.manager->c_hand = world_probe;
  ctx.manager->c_fingers = world_probe;
  ui->c_hand = world_probe;
  ui->c_instrument = world_probe;
}

struct Shell : ::testing::Test {
  test::SceneHarness h{build_shell_with_probes};
  // The counters and the journal are reset before the scene loads. The second clear, after the
  // first step, drops what start-up itself noted, so a test sees just the calls it causes.
  void SetUp() override {
    journal.clear();
    AdsPlugin::ResetForTests();
    h.load();
    h.step();  // start: the manager initialises everything
    journal.clear();
  }
  // These accessors look the object up on each call instead of keeping a reference, so they still
  // reach the right objects after a reload has replaced the scene.
  C_Variable& v() { return game_state(); }
  C_UIController& ui() { return *C_UIController::mc_this; }
  C_GameMananger& gm() { return *C_GameMananger::mc_this; }
  SpriteRenderer& overlay() { return *gm().mh_spriteRenderer; }
  // Hands over the entries and leaves the journal empty, so each check covers the calls made since
  // the previous take.
  std::vector<std::string> take() { return std::exchange(journal, {}); }
};
}  // namespace

TEST_F(Shell, StartUpHidesTheWorkshopAndTheFadeAndOpensTheGate) {
  EXPECT_FALSE(gm().mg_bgGame->active_self());
  EXPECT_FALSE(gm().mh_preloader->active_self());
  EXPECT_EQ(overlay().color, Color(0, 0, 0, 0));
  EXPECT_TRUE(v().m_activButton);
  EXPECT_EQ(v().l_idFinger, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(v()._usedColor, v()._color[0]);
  EXPECT_EQ(v().m_idStepLevel, 0);
  // The anchors on a 1080 x 1920 screen: the view is 2 units high and 1.125 wide, the camera at
  // z = -10. Left: top-left corner, z kept; right: top-right corner 2 units in front of the camera;
  // down: the bottom edge's centre at z = 7.
  const Vec3 left = ui().mt_leftAnchor->transform.position(), right = ui().mt_rightAnchor->transform.position(),
             down = ui().mt_downAnchor->transform.position();
  // Half the view's width: 1080 / 1920 * 2 = 1.125, and 1.125 / 2 = 0.5625.
  EXPECT_NEAR(left.x, -0.5625f, 1e-4f);
  EXPECT_NEAR(left.y, 1, 1e-4f);
  EXPECT_EQ(left.z, 0);
  EXPECT_NEAR(right.x, 0.5625f, 1e-4f);
  EXPECT_NEAR(right.y, 1, 1e-4f);
  EXPECT_NEAR(right.z, -8, 1e-4f);
  EXPECT_NEAR(down.x, 0, 1e-6f);
  EXPECT_NEAR(down.y, -1, 1e-4f);
  EXPECT_EQ(down.z, 7);
}

TEST_F(Shell, AFadeTakesSeventyFiveFramesAtSixtyFps) {
  const TaskId fade = gm().start_task("IEStartPreloader", gm().IEStartPreloader());
  EXPECT_TRUE(gm().mh_preloader->active_self());
  int frames = 0;
  // The limit of 200 frames turns a fade that never ends into a failed count instead of a hang.
  while (gm().task_running(fade) && frames < 200) {
    h.step();
    ++frames;
  }
  // The first step ran inside the start; the task ends on the first frame that finds alpha >= 1.
  EXPECT_EQ(frames, 75);
  EXPECT_GE(overlay().color.a, 1.f);
  // Alpha grows by 0.8 a second, which is 0.8 / 60 = 1/75 a frame; hence the 75 frames. It may
  // pass 1 by less than one such step, and 1e-4 allows for float rounding.
  EXPECT_LT(overlay().color.a, 1.f + 0.8f / 60 + 1e-4f);
}

// Runs each row in turn: show the step's controls, check the gate, hide them. The lists are
// compared whole, so an extra call, a missing one or a changed order fails. Rows 12 and -1 have no
// controls, yet the gate must still open and close for them.
TEST_F(Shell, EachStepShowsAndHidesItsControls) {
  struct Row {
    int step;
    std::vector<std::string> shown, hidden;
  };
  const Row table[] = {
      {0, {"Home.in", "Next.in", "PCharacter.in"}, {"Home.out", "Next.out", "PCharacter.out", "Character.Deactivate"}},
      {1, {"Home.in", "Next.in", "PNail.in"}, {"Home.out", "Next.out", "PNail.out"}},
      {2, {"Home.in", "Next.in", "PBackground.in"}, {"Home.out", "Next.out", "PBackground.out"}},
      {3, {"Home.in", "Next.in", "PMehndi.in"}, {"Home.out", "Next.out", "PMehndi.out"}},
      {4, {"Home.in", "Next.in", "PRing.in"}, {"Home.out", "Next.out", "PRing.out", "Ring.ringsOff"}},
      {5, {"Home.in", "World.StartGame"}, {"Home.out"}},
      {6, {"Home.in"}, {"Home.out"}},  // fingers left: no photo
      {7, {"Back.in", "Next.in", "Lack.in", "Color0.target", "Color1.target"},
       {"World.park", "Back.out", "Next.out", "Lack.out", "Color0.out", "Color1.out"}},
      {8, {"Back.in", "Next.in", "Ornament.in", "Color2.target"},
       {"Back.out", "Next.out", "Ornament.out", "Color2.out"}},
      {9, {"Back.in", "Next.in", "OrnamentNext.in"}, {"Back.out", "Next.out", "OrnamentNext.out"}},
      {10, {"Back.in", "Next.in", "Decor.in"}, {"Back.out", "Next.out", "Decor.out"}},
      {11, {"Back.in", "Drawing.in"}, {"Back.out", "Drawing.out"}},
      {12, {}, {}},
      {-1, {}, {}},
  };
  for (const Row& r : table) {
    // The step is set directly rather than reached by playing, so a row depends on nothing but its
    // own number.
    v().m_idStepLevel = r.step;
    ui().f_ActivButton();
    EXPECT_EQ(take(), r.shown) << "step " << r.step;
    // The gate opens at once up to step 6 and 1.8 s later above it.
    EXPECT_EQ(v().m_activButton, r.step <= 6) << "step " << r.step;
    if (r.step > 6) {
      // The two runs bracket the 1.8 s delay: still closed after 1.75 s, open after 1.85 s.
      h.run_seconds(1.75f);
      EXPECT_FALSE(v().m_activButton) << "step " << r.step;
      h.run_seconds(0.1f);
      EXPECT_TRUE(v().m_activButton) << "step " << r.step;
    }
    ui().f_DiactivButton();
    EXPECT_FALSE(v().m_activButton);
    EXPECT_EQ(take(), r.hidden) << "step " << r.step;
  }
  EXPECT_EQ(journal.size(), 0u);
}

// Panels 0 and 1 are a pair: opening one sends the other to its target position. Panel 2 opens
// alone, and an id outside 0 to 2 does nothing.
TEST_F(Shell, ColourPanelSwitches) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"Color0.in", "Color1.target"}}, {1, {"Color1.in", "Color0.target"}}, {2, {"Color2.in"}}, {3, {}}};
  for (auto& [id, want] : cases) {
    ui().f_ActivPanelColor(id);
    EXPECT_EQ(take(), want) << id;
  }
  ui().f_DiactivPanelColor();
  EXPECT_EQ(take(), (std::vector<std::string>{"Color0.target", "Color1.target"}));
  ui().f_DiactivPanelOrnament();
  EXPECT_EQ(take(), (std::vector<std::string>{"Color2.target"}));
}

TEST_F(Shell, FinishedHandsAreReportedOnceEachAndTheUniqueOnesStopAfterFive) {
  // The analytics backend is ready once its dependency check has answered from its thread.
  MetricsController* metrics = h.world.find_component<MetricsController>();
  ASSERT_TRUE(metrics);
  // Waits in real time, at most 500 * 10 ms = 5 s, because the answer comes from another thread
  // and stepping the simulated frames would not bring it any sooner.
  for (int i = 0; i < 500 && !metrics->Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(metrics->Ready());
  // Step 6 with an empty finger list is what counts as a finished hand, so each f_ActivButton call
  // below reports one.
  v().l_idFinger.clear();
  v().m_idStepLevel = 6;
  // The log keeps growing across tests, so the events are collected from this line on.
  const int first_line = static_cast<int>(log_lines().size());
  for (int hand = 0; hand < 6; ++hand) ui().f_ActivButton();
  std::vector<std::string> events;
  for (size_t i = static_cast<size_t>(first_line); i < log_lines().size(); ++i)
    if (log_lines()[i].rfind("Analytics: ", 0) == 0) events.push_back(log_lines()[i]);
  const std::string p = " content_type=hand item_id=0";
  // Hands one to four give two events each, the fifth gives three, and the sixth just the general
  // one: 4 * 2 + 3 + 1 = 12. The order within a hand matters too.
  const std::vector<std::string> want = {
      "Analytics: select_content" + p, "Analytics: select_content_unique_one" + p,
      "Analytics: select_content" + p, "Analytics: select_content_unique_two" + p,
      "Analytics: select_content" + p, "Analytics: select_content_unique_three" + p,
      "Analytics: select_content" + p, "Analytics: select_content_unique_four" + p,
      "Analytics: select_content" + p, "Analytics: select_content_five" + p,
      "Analytics: select_content_unique_five" + p, "Analytics: select_content" + p};
  EXPECT_EQ(events, want);
  // Six hands were finished, but the saved counter stops at 5, which is what keeps the sixth from
  // sending another unique event.
  EXPECT_EQ(Save::Instance->SelectContentUniqueCount(), 5);
  // The stored text is compared exactly, so renaming or reordering a saved field fails here.
  EXPECT_EQ(KeyValueStore::get("Save"), R"({"selectContentUniqueCount":5,"showInterUniqueCount":0})");
  // The photo button is offered with Home when no finger is left.
  const auto shown = take();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Photo.in"), 6);
}

TEST_F(Shell, ChoosingFingerThreeAndReturningOffersExactlyTheOtherFour) {
  v().m_idStepLevel = 5;
  // The task runs inside start_task up to its first wait, so the closed gate, step 7 and the
  // shortened finger list can be checked without stepping a frame.
  gm().start_task("IEChoiseFinger", gm().IEChoiseFinger(3));
  EXPECT_FALSE(v().m_activButton);
  EXPECT_EQ(v().m_idStepLevel, 7);
  EXPECT_EQ(v().l_idFinger, (std::vector<int32_t>{0, 1, 2, 4}));
  h.run_seconds(2.05f);
  auto seen = take();
  // Home leaves as the sole control of step 5, then the hand moves to finger 3, and the last five
  // entries are the controls of step 7.
  const std::vector<std::string> choice = {"World.DiactivAllFinger", "Home.out", "World.HandMuve 3",
                                           "World.ActivHand 0 3", "World.ActivFinger 3", "Back.in", "Next.in",
                                           "Lack.in", "Color0.target", "Color1.target"};
  EXPECT_EQ(seen, choice);
  EXPECT_EQ(AdsPlugin::InterstitialRequests(), 1);

  gm().start_task("IEReturnHend", gm().IEReturnHend());
  h.run_seconds(4);
  seen = take();
  // The step 7 controls leave first, then the drawing is finished. The hand comes back after the
  // finger task has ended, and finally step 6 offers Home and the remaining fingers 0, 1, 2 and 4.
  const std::vector<std::string> back = {"World.park", "Back.out", "Next.out", "Lack.out", "Color0.out", "Color1.out",
                                         "World.DoneDraw", "World.IEDiactivFinger begin", "World.IEDiactivFinger end",
                                         "World.ActivHand 1 0", "World.HandMuve 5", "Home.in",
                                         "World.ActivFingers 0 1", "World.ActivFingers 1 1", "World.ActivFingers 2 1",
                                         "World.ActivFingers 4 1"};
  EXPECT_EQ(seen, back);
  EXPECT_EQ(v().m_idStepLevel, 6);
  EXPECT_TRUE(v().m_activButton);
}

TEST_F(Shell, PhotoEndingTimelineThenReload) {
  const int loads = h.world.scene_loads();
  gm().ReturnToMainMenuAfterPhoto();
  int frame = 0;
  int hidden_at = -1, celebrate_at = -1, deactivate_at = -1;
  const int start_line = static_cast<int>(log_lines().size());
  // Ends when the scene count changes; 2000 frames, about 33 s at 60 a second, is far beyond the
  // expected 708 and stops a sequence that never reloads.
  while (h.world.scene_loads() == loads && frame < 2000) {
    h.step();
    ++frame;
    // The journal is emptied every frame, so an entry found here was made during this frame and
    // the frame number dates it.
    for (auto& e : take()) {
      if (e == "World.HidePhotoFrame") hidden_at = frame;
      if (e == "Character.ActivateFinalAnimation") celebrate_at = frame;
      if (e == "Character.Deactivate") deactivate_at = frame;
    }
  }
  // Fade to black (~1.25 s), celebration fades in (~1.25 s), 8 s, fade to black (~1.25 s).
  EXPECT_NEAR(hidden_at, 76, 1);
  EXPECT_EQ(celebrate_at, hidden_at);
  // 76 + 76 + 480 + 76 = 708 frames, the 480 being 8 s at 60 a second. The tolerance of 3 leaves
  // one frame for each of the joins between the stages.
  EXPECT_NEAR(deactivate_at, 76 + 76 + 480 + 76, 3);
  EXPECT_EQ(frame, deactivate_at);  // the reload follows at the end of that frame
  EXPECT_GE(log_find("GamesFinishAndCallback", start_line), 0);
}

TEST_F(Shell, AReloadBringsEveryFieldBackToItsSceneValue) {
  // Each field gets a value unlike its starting one; otherwise a field that the reload failed to
  // reset would go unnoticed.
  v().m_idStepLevel = 9;
  v().m_idNail = 3;
  v().l_idFinger = {1};
  v()._usedColor = Color(0.1f, 0.2f, 0.3f);
  v().mc_handColor = Color(0.5f, 0.4f, 0.3f);
  ui().selected_count = 4;
  gm().ReturnToMainMenu();
  // Long enough for the 1.25 s fade and the reload that follows it.
  h.run_seconds(1.4f);
  EXPECT_TRUE(log_has("GamesFinishAndCallback"));
  h.step();  // start of the new scene
  EXPECT_EQ(v().m_idStepLevel, 0);
  EXPECT_EQ(v().m_idNail, 0);
  EXPECT_EQ(v().l_idFinger, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(v()._usedColor, v()._color[0]);
  EXPECT_EQ(v().mc_handColor, Color::white());
  EXPECT_EQ(ui().selected_count, 0);
  EXPECT_TRUE(v().m_activButton);
  EXPECT_FALSE(gm().mg_bgGame->active_self());
  EXPECT_FALSE(gm().mh_preloader->active_self());
  EXPECT_EQ(overlay().color, Color(0, 0, 0, 0));
}

TEST_F(Shell, TheFingerListOnlyShrinksAndNeverHoldsAnIdTwice) {
  v().f_RemuveFinger(3);
  v().f_RemuveFinger(3);  // no longer listed: nothing changes
  v().f_RemuveFinger(7);
  EXPECT_EQ(v().l_idFinger, (std::vector<int32_t>{0, 1, 2, 4}));
  // Removes the rest in mixed order, since removal goes by id and not by position in the list.
  for (int id : {4, 0, 2, 1}) v().f_RemuveFinger(id);
  EXPECT_TRUE(v().l_idFinger.empty());
  v().f_RemuveFinger(0);
  EXPECT_TRUE(v().l_idFinger.empty());
  v().f_Color(5);
  EXPECT_EQ(v()._usedColor, v()._color[5]);
}

TEST_F(Shell, ThePhotoSendsHomeThePhotoButtonAndTheMovingPanelAwayAndLeavesTheGate) {
  // Tried with the gate open and closed, because a call that always set it to one value would pass
  // one of the two cases.
  for (bool gate : {true, false}) {
    v().m_activButton = gate;
    ui().f_ActivPhoto();
    EXPECT_EQ(take(), (std::vector<std::string>{"Home.out", "Photo.out", "Muver.out"}));
    EXPECT_EQ(v().m_activButton, gate);
  }
}

TEST_F(Shell, TheLastFingerBackOffersThePhotoAndNoFingerButton) {
  // With finger 2 as the last one left, choosing it empties the list, so the return finds no
  // finger to offer.
  v().l_idFinger = {2};
  v().m_idStepLevel = 6;
  gm().start_task("IEChoiseFinger", gm().IEChoiseFinger(2));
  // The step-6 controls leave before the step changes: Home slides out.
  auto seen = take();
  // Guards the index below: a shorter journal stops the test here instead of reading past its end.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1], "Home.out");
  h.run_seconds(4);
  take();
  gm().start_task("IEReturnHend", gm().IEReturnHend());
  h.run_seconds(4);
  seen = take();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Photo.in"), seen.end());
  EXPECT_EQ(seen.back(), "Home.in");
  // Finger buttons are switched on per listed id, so an empty list must give no such entry at all.
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& e) { return e.rfind("World.ActivFingers", 0) == 0; }), 0);
  EXPECT_TRUE(v().l_idFinger.empty());
  EXPECT_TRUE(v().m_activButton);
}

namespace {
// A controller of another subsystem: notes, when it is initialised, what the shell has set up.
struct InitProbe : Component, ControllerPort {
  InitOrder order;
  std::string id;
  InitProbe(InitOrder o, std::string name) : order(o), id(std::move(name)) {}
  InitOrder init_order() const override { return order; }
  void f_Init() override {
    // Tested before game_state() is used below, so a probe initialised too early is noted without
    // "state" instead of reaching through an unset pointer.
    const bool state = static_cast<bool>(C_Variable::mc_this);
    journal.push_back(id + (state ? " state" : "") + (state && game_state().m_activButton ? " gate" : "") +
                      (C_UIController::mc_this ? " steps" : ""));
  }
};
}  // namespace

TEST(ShellStart, ControllersAreInitialisedInTheFixedOrderOnceEachAndMissingOnesAreSkipped) {
  // This test has no fixture to empty the journal, which may still hold entries from earlier
  // tests.
  journal.clear();
  test::SceneHarness h([](World& w) {
    // Created in scrambled order, one kind twice; no gallery and no hand stage.
    auto add = [&](InitOrder o, const char* name) { w.create(name)->add<InitProbe>(o, name); };
    add(InitOrder::Photo, "Photo");
    add(InitOrder::Menu, "Menu");
    add(InitOrder::Fingers, "Fingers");
    SceneContext ctx{w};
    // The shell is built between the probes, so the order cannot come from the manager being
    // created first or last.
    build_shell(ctx);
    add(InitOrder::Sound, "Sound");
    add(InitOrder::SpriteNail, "SpriteNail");
    add(InitOrder::Sound, "SecondSound");
  });
  h.load();
  h.step();
  // The suffixes show when the shell becomes ready: the state exists from the first controller on,
  // while the open gate and the UI controller appear between Menu and Fingers. SecondSound is
  // absent because one controller of each kind is initialised, here the one created first.
  EXPECT_EQ(journal, (std::vector<std::string>{"SpriteNail state", "Sound state", "Menu state", "Fingers state gate steps",
                                               "Photo state gate steps"}));
}
