// The finger workflow in the real scene, headless on a fixed 60 fps step: the finger buttons'
// marker pulse, their press, the close-up finger's slide in and out with the hand-over of its
// nail, the step advance inside a finger, the rhinestone bookkeeping, the close-up nail's pixel
// scale, whole games over the five fingers (headless and in a real window) and screenshots.
// The controllers of later subsystems (painting, ornaments, decorations, instruments, swatches)
// are stood in for by probes that write down every call they get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art_layout.h"
#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "hand/C_ButtonFinger.h"
#include "hand/C_Finger.h"
#include "hand/C_HandConstructor.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_SpriteNail.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

std::vector<std::string> journal;

// Stands in for the painting controller, the ornament stencils, the decoration spawner and the
// instrument holder.
struct Probe : Component, PaintPort, OrnamentPort, DecorSpawnerPort, InstrumentPort {
  struct Handover {
    int id;
    Vec3 nail_world;
    bool nail_shown;
    uint64_t frame;
  };
  std::vector<Handover> handovers;
  bool drawing = false;

  void f_Init() override { journal.push_back("PaintInit"); }
  void f_ActivDraw(int id, Transform& nail) override {
    handovers.push_back({id, nail.position(), nail.game_object().active_in_hierarchy(),
                         game_object().world().time().frame});
    journal.push_back("ActivDraw " + std::to_string(id));
  }
  void f_DoneDraw() override { journal.push_back("DoneDraw"); }
  void f_SetActivDraw(bool on) override {
    drawing = on;
    journal.push_back(on ? "DrawOn" : "DrawOff");
  }
  void f_SetOrnament(int id) override { journal.push_back("SetOrnament " + std::to_string(id)); }
  void f_SetOrnamentNext(int id) override { journal.push_back("SetOrnamentNext " + std::to_string(id)); }
  void f_StartLevel() override { journal.push_back("DecorStartLevel"); }
  void f_RestartPos() override { journal.push_back("InstrumentRestartPos"); }
  void f_IntiPos() override { journal.push_back("InstrumentIntiPos"); }
};

struct SwatchProbe : Component, SwatchPort {
  std::string row;
  explicit SwatchProbe(std::string r) : row(std::move(r)) {}
  void f_SetColor(int id) override { journal.push_back(row + " " + std::to_string(id)); }
};

// A rhinestone as the finger sees it; it does what the decoration does with its transform.
struct DecorProbe : Component, DecorationPort {
  int off = 0, moved = 0, deleted = 0;
  void f_OffDecor() override { ++off; }
  void f_SetNail(Transform& place) override {
    ++moved;
    const Vec3 local = transform().local_position;
    transform().set_parent(&place, false);
    transform().local_position = local;
    transform().local_scale = {1, 1, 1};
    transform().local_rotation = Quat::identity();
  }
  void f_Delited() override {
    ++deleted;
    game_object().destroy();
  }
};

// The game's scene plus the probes, wired where the later subsystems' controllers will go.
void scene_with_probes(World& w) {
  build_scene(w);
  auto* fc = w.find_component<C_MG_FingerController>();
  auto* p = w.create("Probe")->add<Probe>();
  fc->c_ornament = p;
  fc->c_draw = p;
  for (auto& f : fc->c_finger) f->c_draw = p;
  w.find_component<C_GameMananger>()->c_draw = p;
  fc->c_decor = p;
  fc->c_instrument = p;
  w.find_component<C_UIController>()->c_instrument = p;
  GameObject* swatches = w.create("Swatches");
  for (auto* row : {&fc->c_colorLack, &fc->c_colorLackStars, &fc->c_colorOrnament}) row->clear();
  for (int i = 0; i < 3; ++i) {
    fc->c_colorLack.push_back(swatches->add<SwatchProbe>("Lack"));
    fc->c_colorLackStars.push_back(swatches->add<SwatchProbe>("Stars"));
    fc->c_colorOrnament.push_back(swatches->add<SwatchProbe>("Ornament"));
  }
}

struct FingerTest : ::testing::Test {
  explicit FingerTest(test::SceneHarness::Def def = {}) : h(scene_with_probes, def) {}
  test::SceneHarness h;
  Probe* probe = nullptr;

  void SetUp() override {
    journal.clear();
    h.load();
    h.step();  // the game manager's start: every f_Init
    probe = h.world.find_component<Probe>();
    ASSERT_TRUE(probe && fc());
  }
  C_Variable& v() { return game_state(); }
  C_MG_FingerController* fc() { return C_MG_FingerController::mc_this.get(); }
  C_Finger& finger(int k) { return *fc()->c_finger[static_cast<size_t>(k)]; }
  C_ButtonFinger& button(int k) {
    return *h.world.find_by_name("FingerButton_" + std::to_string(k))->get<C_ButtonFinger>();
  }
  Vec3 marker(int k, int m) { return button(k).mt_fingerTarget[static_cast<size_t>(m)]->transform.local_scale; }
  bool nail_shown(int k) { return finger(k).mg_nail->active_in_hierarchy(); }
  int heard(const std::string& clip) { return Audio::test_backend()->started_count(clip); }
  std::vector<std::string> take() { return std::exchange(journal, {}); }
  // The workshop on screen, as after Play, without the set-up steps.
  void show_workshop() {
    if (auto menu = find_port<MenuPort>()) menu->f_DiactivLevel();
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    h.step();
  }

  // Waits for step s with its gate open, then lets its controls finish sliding in.
  bool at_step(int s, float seconds = 8) {
    const bool ok = h.run_until([&] { return v().m_idStepLevel == s && v().m_activButton; }, seconds);
    if (ok) h.run_seconds(1.1f);
    return ok;
  }
  // From the menu through the set-up steps 0..4 with Next, to the finger choice at step 5.
  void play_to_finger_choice() {
    ASSERT_TRUE(h.run_until([&] { return v().m_activButton; }, 3));
    h.run_seconds(1.5f);  // the menu's buttons slide in
    ASSERT_TRUE(h.press("ButtonPlay"));
    for (int s = 0; s <= 4; ++s) {
      ASSERT_TRUE(at_step(s)) << "set-up step " << s;
      ASSERT_TRUE(h.press("ButtonNext"));
    }
    ASSERT_TRUE(at_step(5));
  }
  // Presses the finger's button and waits until the close-up has arrived.
  void open_finger(int k) {
    ASSERT_TRUE(button(k).clickable) << k;
    ASSERT_TRUE(h.press("FingerButton_" + std::to_string(k)));
    ASSERT_TRUE(h.run_until([&] { return nail_shown(k); }, 5)) << k;
  }
};

// ---- Finger buttons ------------------------------------------------------------------------

// After activation both markers stay at zero for 1.5 s; then marker 0 pops in along curve 0 at
// 1.8 per second, and from then on the two markers take turns, one cycle every 2 / 1.8 s, with
// one task running at any time.
TEST_F(FingerTest, MarkersWaitThenPopThenAlternateForever) {
  show_workshop();
  C_ButtonFinger& b = button(1);
  b.f_ActivFinger(true);
  EXPECT_TRUE(b.clickable);
  int first0 = -1, first1 = -1;
  std::vector<int> marker1_out;  // frames where marker 1 is back at zero after having grown
  float peak0 = 0, peak1 = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    h.step();
    const Vec3 s0 = marker(1, 0), s1 = marker(1, 1);
    ASSERT_EQ(s0.x, s0.y);
    ASSERT_EQ(s1.x, s1.y);
    ASSERT_EQ(s0.z, 1.f);
    ASSERT_EQ(s1.z, 1.f);
    ASSERT_EQ(b.running_count(), 1) << "frame " << frame;
    if (first0 < 0 && s0.x != 0) first0 = frame;
    if (first1 < 0 && s1.x != 0) first1 = frame;
    if (first1 > 0 && s1.x == 0) marker1_out.push_back(frame);
    peak0 = std::max(peak0, s0.x);
    peak1 = std::max(peak1, s1.x);
  }
  // 1.5 s is 90 frames; marker 0 grows in the frame the wait ends.
  EXPECT_EQ(first0, 90);
  // Curve 0 takes 1 / 1.8 s (34 frames of 0.03) before marker 1 starts.
  EXPECT_EQ(first1 - first0, 34);
  // Both curves peak above 1 and both markers reach that peak.
  EXPECT_GT(peak0, 1.1f);
  EXPECT_GT(peak1, 1.1f);
  // Marker 1 ends each cycle at zero: 2 x 34 frames apart.
  ASSERT_GE(marker1_out.size(), 6u);
  for (size_t i = 1; i < marker1_out.size(); ++i) EXPECT_EQ(marker1_out[i] - marker1_out[i - 1], 68) << i;
}

// f_ActivFinger(false) at any moment stops everything: during the 1.5 s wait nothing ever grows.
TEST_F(FingerTest, DeactivatingStopsThePulseAndNothingGrowsAgain) {
  show_workshop();
  struct Row {
    const char* when;
    int frames;
  };
  for (Row row : {Row{"at once", 0}, Row{"in the wait", 45}, Row{"just before the pop", 89},
                  Row{"while marker 0 grows", 100}, Row{"while alternating", 300}}) {
    SCOPED_TRACE(row.when);
    C_ButtonFinger& b = button(3);
    b.f_ActivFinger(true);
    h.step(row.frames);
    b.f_ActivFinger(false);
    EXPECT_FALSE(b.clickable);
    EXPECT_EQ(b.running_count(), 0);
    for (int frame = 0; frame < 300; ++frame) {
      ASSERT_EQ(marker(3, 0), (Vec3{0, 0, 1})) << frame;
      ASSERT_EQ(marker(3, 1), (Vec3{0, 0, 1})) << frame;
      h.step();
    }
  }
  // A stopped wait leaves nothing behind: switched on again, the pause starts over.
  C_ButtonFinger& b = button(0);
  b.f_ActivFinger(true);
  h.step(60);
  b.f_ActivFinger(false);
  h.step(20);
  b.f_ActivFinger(true);
  int first = -1;
  for (int frame = 1; frame <= 120 && first < 0; ++frame) {
    h.step();
    if (marker(0, 0).x != 0) first = frame;
  }
  EXPECT_EQ(first, 90);
}

// A press opens the finger only on an active button with the input gate open; it plays the
// finger-choice click and starts the game manager's finger choice once.
TEST_F(FingerTest, PressOpensTheFingerOnlyWhenClickableWithTheGateOpen) {
  show_workshop();
  struct Row {
    const char* what;
    bool clickable;
    bool gate;
    bool opens;
  };
  for (Row row : {Row{"inactive button", false, true, false}, Row{"gate closed", true, false, false},
                  Row{"active, gate open", true, true, true}}) {
    SCOPED_TRACE(row.what);
    v().m_idStepLevel = 5;
    C_HandConstructor::mc_this->f_DiactivAllFinger();
    if (row.clickable) C_HandConstructor::mc_this->f_StartGame();
    v().m_activButton = row.gate;
    const int clicks = heard("Saund/UI/ChoiseFinger");
    ASSERT_TRUE(h.press("FingerButton_2"));
    EXPECT_EQ(heard("Saund/UI/ChoiseFinger") - clicks, row.opens ? 1 : 0);
    EXPECT_EQ(C_GameMananger::mc_this->running_count("IEChoiseFinger"), row.opens ? 1 : 0);
    EXPECT_EQ(v().m_idStepLevel, row.opens ? 7 : 5);
    const bool listed = std::count(v().l_idFinger.begin(), v().l_idFinger.end(), 2) == 1;
    EXPECT_EQ(listed, !row.opens);
  }
  // The choice closed the gate and switched every button off: a second press does nothing.
  EXPECT_FALSE(v().m_activButton);
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(button(k).clickable) << k;
  const int clicks = heard("Saund/UI/ChoiseFinger");
  ASSERT_TRUE(h.press("FingerButton_2"));
  ASSERT_TRUE(h.press("FingerButton_4"));
  EXPECT_EQ(heard("Saund/UI/ChoiseFinger"), clicks);
  EXPECT_EQ(C_GameMananger::mc_this->running_count("IEChoiseFinger"), 1);
  EXPECT_EQ(v().l_idFinger, (std::vector<int32_t>{0, 1, 3, 4}));
}

// ---- The close-up finger -------------------------------------------------------------------

// Finger set-up and the slide in: the skin takes the hand colour, the nail layers come from the
// library for the shape in force, the finger rises along its curve at 0.8 per second with the
// nail hidden (no drop target), then snaps to (0, -1, -5), shows the nail with its lacquer,
// hands it over once at its final place, and carries a polygon collider traced from the nail
// sprite, tag "Nail", layer 8.
TEST_F(FingerTest, SlideInShowsTheNailOnlyOnArrivalAndHandsItOverOnce) {
  show_workshop();
  v().f_SetIdNail(2);
  v().mc_handColor = Color::hex(0xC68A62);
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  ASSERT_TRUE(lib);
  const int k = 3;
  C_Finger& f = finger(k);
  take();
  fc()->f_ActivFinger(k);
  EXPECT_EQ(take(), (std::vector<std::string>{"InstrumentIntiPos"}));
  EXPECT_EQ(fc()->_idFingerUsed, k);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fc()->mg_fingers[static_cast<size_t>(i)]->active_self(), i == k) << i;
  EXPECT_EQ(f.ms_fingerColorTail->color, Color::hex(0xC68A62));
  EXPECT_EQ(f.ms_fingerNail->sprite, lib->ms_nailNail[k * 5 + 2]);
  EXPECT_EQ(f.ms_fingerGlare->sprite, lib->ms_nailGlare[k * 5 + 2]);
  EXPECT_EQ(f.mt_trans.get(), &f.game_object());

  const Vec3 centre = f.mg_nail->transform.position() + Vec3{0, -1 - f.transform().local_position.y, 0};
  auto drop_target = [&] { return physics2d::raycast({centre.x, centre.y}, {0, 0}, 1, 256); };
  float last_y = f.transform().local_position.y;
  int frames = 0;
  while (!nail_shown(k) && frames < 200) {
    EXPECT_FALSE(drop_target()) << "frame " << frames;
    EXPECT_TRUE(probe->handovers.empty());
    h.step();
    ++frames;
    const float y = f.transform().local_position.y;
    EXPECT_GE(y, last_y - 1e-5f);
    last_y = y;
  }
  // 1 / 0.8 s is 75 frames; the snap comes at the start of the frame after the last step.
  EXPECT_EQ(frames, 76);
  EXPECT_EQ(f.transform().local_position, C_Finger::kWorkPosition);
  EXPECT_EQ(f.ms_fingerColor->sprite, lib->ms_nailColor[k * 5 + 2]);
  ASSERT_EQ(probe->handovers.size(), 1u);
  EXPECT_EQ(probe->handovers[0].id, k);
  EXPECT_TRUE(probe->handovers[0].nail_shown);
  const Vec3 final_nail = f.mg_nail->transform.position();
  EXPECT_EQ(probe->handovers[0].nail_world, final_nail);
  EXPECT_NEAR(final_nail.y, art::kCloseUpFingerPosition.y + art::kCloseUpNailCentre[k].y, 1e-5f);

  // The nail is now the drop target of the rhinestones.
  Hit2D hit = drop_target();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object, f.mg_nail.get());
  EXPECT_EQ(hit.tag, "Nail");
  EXPECT_EQ(hit.layer, 8);
  ASSERT_TRUE(f.mp_collider);
  EXPECT_GE(f.mp_collider->points.size(), 8u);
  // Traced from the sprite: the outline spans the nail image and no more.
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  for (Vec2 p : f.mp_collider->points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  const Vec2 size = f.ms_fingerNail->sprite->world_size();
  EXPECT_LE(max_x - min_x, size.x + 1e-3f);
  EXPECT_GT(max_x - min_x, 0.6f * size.x);
  EXPECT_LE(max_y - min_y, size.y + 1e-3f);
  EXPECT_GT(max_y - min_y, 0.6f * size.y);
  // Where the nail image is transparent (its corner) nothing is hit.
  const Vec3 corner = f.mg_nail->transform.transform_point({-size.x / 2 + 0.002f, size.y / 2 - 0.002f, 0});
  EXPECT_FALSE(physics2d::raycast({corner.x, corner.y}, {0, 0}, 1, 256));

  h.run_seconds(2);
  EXPECT_EQ(probe->handovers.size(), 1u);
  EXPECT_EQ(f.running_count(), 0);
}

// A frame longer than the whole slide: one evaluation of the curve beyond its end, the snap on
// the next frame, and exactly one hand-over with the nail at its final place. A second visit of
// the same close-up keeps its one collider.
TEST_F(FingerTest, AVeryLongFrameSnapsOnTheNextFrameAndHandsOverOnce) {
  show_workshop();
  for (float long_frame : {1.3f, 6.f}) {
    SCOPED_TRACE(long_frame);
    probe->handovers.clear();
    const int k = 4;
    C_Finger& f = finger(k);
    // A last key away from the snap shows that the long frame really evaluated the curve.
    f.ac_muveFinger.move_key(1, {1, -1.25f, 0, 0});
    fc()->f_ActivFinger(k);
    h.world.run_frame(long_frame);
    EXPECT_FLOAT_EQ(f.transform().local_position.y, -1.25f);
    EXPECT_FALSE(nail_shown(k)) << "the snap waits for the next frame";
    EXPECT_TRUE(probe->handovers.empty());
    h.world.run_frame(long_frame);
    EXPECT_EQ(f.transform().local_position, C_Finger::kWorkPosition);
    EXPECT_TRUE(nail_shown(k));
    ASSERT_EQ(probe->handovers.size(), 1u);
    EXPECT_EQ(probe->handovers[0].nail_world, f.mg_nail->transform.position());
    h.step(120);
    EXPECT_EQ(probe->handovers.size(), 1u);
    int colliders = 0;
    for (auto& c : f.mg_nail->components()) colliders += dynamic_cast<PolygonCollider2D*>(c.get()) != nullptr;
    EXPECT_EQ(colliders, 1);
  }
}

// The close-up nail draws its colour texture at one texture pixel per reference pixel (screen
// height / 1280), so that touches in reference pixels land on the same texture pixel.
TEST_F(FingerTest, CloseUpNailShowsOneTexturePixelPerReferencePixel) {
  show_workshop();
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  const float ref = static_cast<float>(Screen::height()) / 1280;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    fc()->f_ActivFinger(k);
    h.run_seconds(1.4f);
    C_Finger& f = finger(k);
    const Sprite& lacquer = *f.ms_fingerColor->sprite;
    ASSERT_TRUE(lacquer.texture);
    EXPECT_EQ(lacquer.texture, C_SpriteNail::mc_this->f_NailDraw(k));
    const Transform& t = f.ms_fingerColor->transform();
    // Two texture pixels 100 apart, along x and along y, land 100 reference pixels apart.
    const float px = 100 / lacquer.ppu;
    const Vec3 a = cam->world_to_screen(t.transform_point({0, 0, 0}));
    const Vec3 bx = cam->world_to_screen(t.transform_point({px, 0, 0}));
    const Vec3 by = cam->world_to_screen(t.transform_point({0, px, 0}));
    EXPECT_NEAR((bx.x - a.x) / ref, 100, 1e-2f);
    EXPECT_NEAR((by.y - a.y) / ref, 100, 1e-2f);
    EXPECT_NEAR(bx.y, a.y, 1e-3f);
    EXPECT_NEAR(by.x, a.x, 1e-3f);
    h.world.find_by_name("Finger_" + std::to_string(k))->set_active(false);
  }
}

// ---- The step advance ----------------------------------------------------------------------

// Next inside a finger: the step controller hides the step first, drawing goes off, then the
// step's own work (7: the lacquer stage's clear stencil, then drawing back on; 8: the second
// layer's clear stencil with drawing left off; 9: ornament stage out, decoration stage in and
// started), and 1 s later the step goes up by one and its controls come in.
TEST_F(FingerTest, NextAtEachFingerStepDoesItsWorkThenAdvancesAfterOneSecond) {
  ASSERT_NO_FATAL_FAILURE(play_to_finger_choice());
  ASSERT_NO_FATAL_FAILURE(open_finger(2));
  fc()->mg_ornament->set_active(true);  // the ornament steps show it
  struct Row {
    int step;
    std::vector<std::string> calls;
    bool drawing;
  };
  const std::vector<Row> rows = {
      {7, {"InstrumentRestartPos", "DrawOff", "SetOrnament 44", "DrawOn"}, true},
      {8, {"DrawOff", "SetOrnamentNext 44"}, false},
      {9, {"DrawOff", "DecorStartLevel"}, false},
      {10, {"DrawOff"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    ASSERT_TRUE(at_step(row.step));
    take();
    ASSERT_TRUE(h.press("ButtonNext"));
    EXPECT_EQ(take(), row.calls);
    EXPECT_EQ(probe->drawing, row.drawing);
    EXPECT_FALSE(v().m_activButton);
    EXPECT_EQ(fc()->mg_ornament->active_self(), row.step < 9);
    EXPECT_EQ(fc()->mg_decor->active_self(), row.step >= 9);
    // The press was two frames ago; the step moves at the first frame 1 s after it.
    h.run_seconds(0.9f);
    EXPECT_EQ(v().m_idStepLevel, row.step);
    ASSERT_TRUE(h.run_until([&] { return v().m_idStepLevel == row.step + 1; }, 0.2f));
    EXPECT_FALSE(v().m_activButton) << "steps 7..11 open the gate 1.8 s after their controls";
    EXPECT_EQ(fc()->running_count("IEWaitForNext"), 0);
  }
  ASSERT_TRUE(at_step(11));
  h.run_seconds(3);
  EXPECT_EQ(v().m_idStepLevel, 11) << "nothing else moves the step";
}

// The rhinestone on a finger: each drop lies in front of the last, picking a new one destroys
// the old one once, and on the way out the one left on the nail stops being draggable as the
// finger leaves and lands on the same spot of the hand's nail when it has left.
TEST_F(FingerTest, TheRhinestoneMovesOntoTheSameSpotOfTheHandsNail) {
  ASSERT_NO_FATAL_FAILURE(play_to_finger_choice());
  ASSERT_NO_FATAL_FAILURE(open_finger(1));
  C_Finger& f = finger(1);
  auto drop = [&](Vec3 local) {
    GameObject* go = h.world.create("Rhinestone", f.mg_nail.get());
    go->transform.local_position = local;
    auto* d = go->add<DecorProbe>();
    return std::pair{d, fc()->f_AddFingerWorkDecor(d)};
  };
  auto [first, z1] = drop({0.02f, 0.05f, -0.21f});
  EXPECT_FLOAT_EQ(z1, -0.01f);
  fc()->f_ClearWorkDecor();  // a new rhinestone is picked from the panel
  fc()->f_ClearWorkDecor();  // and again in the same frame: no second destruction
  EXPECT_EQ(first->deleted, 1);
  h.step();
  auto [second, z2] = drop({-0.03f, 0.08f, -0.22f});
  EXPECT_FLOAT_EQ(z2, -0.02f);
  ASSERT_TRUE(at_step(7));
  ASSERT_TRUE(h.press("ButtonBack"));
  ASSERT_TRUE(h.run_until([d = second] { return d->off == 1; }, 2));
  // The finger slides out at 0.8 per second (75 frames) and only then the rhinestone moves.
  int frames = 0;
  while (second->moved == 0 && frames < 200) {
    h.step();
    ++frames;
  }
  EXPECT_EQ(frames, 76);
  EXPECT_FLOAT_EQ(f.transform().local_position.y, f.ac_muveFinger.evaluate(0));
  ASSERT_TRUE(at_step(6));
  EXPECT_EQ(second->moved, 1);
  EXPECT_EQ(second->deleted, 0);
  GameObject* place = h.world.find_by_name("DecorPlace_1");
  ASSERT_TRUE(place);
  EXPECT_EQ(second->transform().parent(), &place->transform);
  // The nail's local coordinates land on the same spot of the hand's nail.
  const Vec3 on_hand = h.world.find_by_name("HandNail_1")->transform.transform_point({-0.03f, 0.08f, 0});
  const Vec3 now = second->transform().position();
  EXPECT_NEAR(now.x, on_hand.x, 1e-4f);
  EXPECT_NEAR(now.y, on_hand.y, 1e-4f);
  EXPECT_FALSE(fc()->mg_fingers[1]->active_self());

  // The next finger starts its depth offsets over and has no rhinestone to move.
  ASSERT_NO_FATAL_FAILURE(open_finger(4));
  auto [third, z3] = drop({0, 0, -0.21f});
  EXPECT_FLOAT_EQ(z3, -0.01f);
  fc()->f_ClearWorkDecor();
  h.step();
  ASSERT_TRUE(at_step(7));
  ASSERT_TRUE(h.press("ButtonBack"));
  ASSERT_TRUE(at_step(6));
  EXPECT_EQ(second->moved, 1);
  EXPECT_EQ(second->deleted, 0) << "the hand keeps the first finger's rhinestone";
  EXPECT_EQ(h.world.find_by_name("DecorPlace_4")->transform.child_count(), 0);
}

// ---- Start-up and whole games --------------------------------------------------------------

// f_Init: the painting controller is initialised, every close-up is hidden, and swatch i of the
// three rows shows palette colour i, row by row for each i.
TEST_F(FingerTest, InitPreparesPaintingHidesTheCloseUpsAndFillsTheSwatches) {
  take();
  h.load();  // a reload builds and initialises everything again
  h.step();
  const std::vector<std::string> expected = {"PaintInit", "Lack 0", "Stars 0", "Ornament 0", "Lack 1", "Stars 1",
                                             "Ornament 1", "Lack 2", "Stars 2", "Ornament 2"};
  std::vector<std::string> got;
  for (auto& s : take())
    if (s.rfind("Paint", 0) == 0 || s.rfind("Lack", 0) == 0 || s.rfind("Stars", 0) == 0 || s.rfind("Ornament", 0) == 0)
      got.push_back(s);
  EXPECT_EQ(got, expected);
  for (auto& g : fc()->mg_fingers) EXPECT_FALSE(g->active_self());
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(nail_shown(k));
}

// One whole game through the real input path: set-up with Next, then each finger in turn with
// steps 7..11 and Back (the fingers in a scrambled order, one left straight from step 7); after
// every return only the fingers still to do are offered; after the fifth, step 6 offers the
// photo button and no finger button is left.
void play_five_fingers(FingerTest& t, test::SceneHarness& h, Renderer* shots, const std::string& dir) {
  ASSERT_NO_FATAL_FAILURE(t.play_to_finger_choice());
  if (shots) shots->screenshot(dir + "step5.png");
  const std::vector<int> order = {3, 0, 4, 1, 2};
  std::vector<int> left = {0, 1, 2, 3, 4};
  for (size_t n = 0; n < order.size(); ++n) {
    const int k = order[n];
    SCOPED_TRACE("finger " + std::to_string(k));
    h.run_seconds(1.6f);  // the markers have started pulsing
    ASSERT_NO_FATAL_FAILURE(t.open_finger(k));
    left.erase(std::find(left.begin(), left.end(), k));
    const int last = n == 1 ? 7 : 11;
    for (int s = 7; s <= last; ++s) {
      ASSERT_TRUE(t.at_step(s));
      if (shots && s == 7) shots->screenshot(dir + "finger" + std::to_string(k) + ".png");
      if (s < last) {
        ASSERT_TRUE(h.press("ButtonNext"));
      }
    }
    ASSERT_TRUE(h.press("ButtonBack"));
    ASSERT_TRUE(t.at_step(6));
    EXPECT_FLOAT_EQ(t.finger(k).transform().local_position.y, t.finger(k).ac_muveFinger.evaluate(0)) << "slid out";
    EXPECT_EQ(game_state().l_idFinger, std::vector<int32_t>(left.begin(), left.end()));
    for (int i = 0; i < 5; ++i) {
      const bool offered = std::find(left.begin(), left.end(), i) != left.end();
      EXPECT_EQ(t.button(i).clickable, offered) << i;
      EXPECT_FALSE(t.fc()->mg_fingers[static_cast<size_t>(i)]->active_self()) << i;
    }
    EXPECT_TRUE(C_HandConstructor::mc_this->mg_hand->active_self());
  }
  if (shots) shots->screenshot(dir + "step6.png");
  std::vector<int> handed;
  for (auto& ho : t.probe->handovers) handed.push_back(ho.id);
  EXPECT_EQ(handed, order);
  EXPECT_EQ(game_state().m_idStepLevel, 6);
  EXPECT_TRUE(game_state().l_idFinger.empty());
  h.run_seconds(3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(t.button(i).clickable) << i;
    EXPECT_EQ(t.button(i).running_count(), 0) << i;
    EXPECT_EQ(t.marker(i, 0), (Vec3{0, 0, 1})) << i;
    EXPECT_EQ(t.marker(i, 1), (Vec3{0, 0, 1})) << i;
  }
  // The photo button has slid onto the screen and takes a press.
  const auto photo = h.screen_of("ButtonPhoto");
  ASSERT_TRUE(photo);
  EXPECT_GT(photo->x, 0);
  EXPECT_LT(photo->x, static_cast<float>(Screen::width()));
  EXPECT_GT(photo->y, 0);
  EXPECT_LT(photo->y, static_cast<float>(Screen::height()));
  EXPECT_TRUE(game_state().m_activButton);
  ASSERT_TRUE(h.press("ButtonPhoto"));
  EXPECT_FALSE(game_state().m_activButton);
}

TEST_F(FingerTest, FiveFingersEndAtStepSixWithThePhotoButtonAndNoFingerButton) {
  play_five_fingers(*this, h, nullptr, "");
}

// The window and its renderer exist before the scene loads, as in the game.
struct FingerRealWindow : FingerTest {
  FingerRealWindow() : FingerTest({360, 640, false}) {}
  std::unique_ptr<Window> win;
  std::unique_ptr<Renderer> renderer;
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    win = Window::create({.width = 360, .height = 640, .title = "fingers", .resizable = false});
    if (!win || win->driver() == "offscreen") GTEST_SKIP() << "no real window";
    renderer = Renderer::create(*win, {}, &h.world);
    ASSERT_TRUE(renderer);
    FingerTest::SetUp();
  }
  void TearDown() override {
    renderer.reset();
    win.reset();
  }
};

// The same game in a real window (runs under a display; skipped without one).
TEST_F(FingerRealWindow, FiveFingersInAWindow) {
  std::filesystem::create_directories(NAIL_SCREENSHOT_DIR);
  play_five_fingers(*this, h, renderer.get(), std::string(NAIL_SCREENSHOT_DIR) + "/window_" + renderer->backend() + "_");
}

// ---- Screenshots ---------------------------------------------------------------------------

struct FingerPictures : FingerTest {
  FingerPictures() : FingerTest({540, 960, true}) {}
};

// The hand with pulsing markers and the close-up of a finger, written for a look by eye, and the
// close-up nail's pixel scale as drawn.
TEST_F(FingerPictures, HandWithMarkersAndAFingerCloseUp) {
  std::filesystem::create_directories(NAIL_SCREENSHOT_DIR);
  const std::string dir = std::string(NAIL_SCREENSHOT_DIR) + "/";
  h.renderer()->set_frame_hook_enabled(false);  // draw only the pictured frames
  auto picture = [&](const std::string& name) {
    h.renderer()->set_frame_hook_enabled(true);
    h.step();
    h.renderer()->set_frame_hook_enabled(false);
    return h.screenshot(dir + name);
  };
  ASSERT_NO_FATAL_FAILURE(play_to_finger_choice());
  h.run_seconds(1.0f);  // marker 0 has popped in
  for (int k = 0; k < 5; ++k) EXPECT_GT(marker(k, 0).x, 0.5f) << k;
  ASSERT_TRUE(picture("hand_markers.png"));
  h.run_seconds(0.8f);  // the markers take turns
  ASSERT_TRUE(picture("hand_markers_turn.png"));

  ASSERT_NO_FATAL_FAILURE(open_finger(2));
  h.run_seconds(0.5f);
  ASSERT_TRUE(picture("closeup_2.png"));

  // Two green stripes painted into the nail's colour texture 100 texture pixels apart show up
  // 100 reference pixels apart on screen.
  Texture& tex = *finger(2).ms_fingerColor->sprite->texture;
  const int cx = tex.width() / 2, cy = tex.height() / 2;
  for (int y = cy - 30; y <= cy + 30; ++y)
    for (int x : {cx - 51, cx - 50, cx - 49, cx + 49, cx + 50, cx + 51}) {
      uint8_t* p = tex.pixels().at(x, y);
      p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
    }
  tex.mark_dirty();
  ASSERT_TRUE(picture("closeup_2_stripes.png"));
  Image screen;
  ASSERT_TRUE(h.renderer()->read_screen(screen));
  const Vec3 c = Camera::main()->world_to_screen(finger(2).ms_fingerColor->transform().position());
  const int row = screen.height - 1 - static_cast<int>(c.y);
  std::vector<float> centres;  // middles of the green runs along the row
  int run_start = -1;
  for (int x = 0; x <= screen.width; ++x) {
    const uint8_t* p = x < screen.width ? screen.at(x, row) : nullptr;
    const bool green = p && p[1] > 150 && p[1] - p[0] > 100 && p[1] - p[2] > 100;
    if (green && run_start < 0) run_start = x;
    if (!green && run_start >= 0) {
      centres.push_back((static_cast<float>(run_start) + static_cast<float>(x - 1)) / 2);
      run_start = -1;
    }
  }
  ASSERT_EQ(centres.size(), 2u);
  const float ref = static_cast<float>(Screen::height()) / 1280;
  EXPECT_NEAR((centres[1] - centres[0]) / ref, 100, 2);
}

}  // namespace
