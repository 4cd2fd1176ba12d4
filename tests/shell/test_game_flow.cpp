// One game on the real scene, through the real input path: menu, Play, the fade into the
// workshop, Next through the set-up steps, a finger and back, Home, the reload, and a second game
// started in the reloaded scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
bool gate() { return input_gate_open(); }
int step() { return game_state().m_idStepLevel; }
bool at_step(int s) { return C_Variable::mc_this && step() == s && gate(); }

// Lines of the game flow in the order they were logged since `from`.
std::vector<std::string> flow_lines(int from) {
  std::vector<std::string> out;
  for (size_t i = static_cast<size_t>(from); i < log_lines().size(); ++i) {
    const std::string& l = log_lines()[i];
    if (l == "Start" || l == "IEDonePreloader" || l == "GamesFinishAndCallback") out.push_back(l);
  }
  return out;
}

// Share of the frame's pixels that are black.
float black_share(const Image& im) {
  size_t dark = 0;
  for (size_t i = 0; i + 3 < im.rgba.size(); i += 4)
    if (im.rgba[i] < 8 && im.rgba[i + 1] < 8 && im.rgba[i + 2] < 8) ++dark;
  return static_cast<float>(dark) / static_cast<float>(im.rgba.size() / 4);
}

// From the menu to step 0 of the workshop.
void play(test::SceneHarness& h) {
  ASSERT_TRUE(h.run_until(gate, 3)) << "the menu never opened the gate";
  h.run_seconds(1.5f);  // the menu's buttons are in
  ASSERT_TRUE(h.press("ButtonPlay"));
  EXPECT_FALSE(gate());  // Play closes it until the workshop is in place
  ASSERT_TRUE(h.run_until([] { return at_step(0); }, 6));
  h.run_seconds(1.1f);  // Home and Next slide in
}
}  // namespace

TEST(GameFlow, OneGameFromTheMenuThroughAFingerToTheReloadAndASecondGame) {
  test::SceneHarness h;
  FramePacing::target_frame_rate = 30;
  FramePacing::vsync_count = 1;
  const int first_line = static_cast<int>(log_lines().size());
  h.load();
  h.step();
  // SetupFrameRate: vertical sync off, 60 frames per second.
  EXPECT_EQ(FramePacing::target_frame_rate, 60);
  EXPECT_EQ(FramePacing::vsync_count, 0);

  play(h);
  C_GameMananger& gm = *C_GameMananger::mc_this;
  const ObjectId first_manager = gm.object_id();  // the address may be reused after the reload; the id never is
  EXPECT_TRUE(gm.mg_bgGame->active_self());
  EXPECT_FALSE(gm.mh_preloader->active_self());
  EXPECT_EQ(gm.mh_spriteRenderer->color, Color(0, 0, 0, 0));
  EXPECT_EQ(C_SaundMananger::mc_this->ma_bg->clip->name(), "Saund/BG/BG_1");

  // Next at each set-up step: the gate closes at the press and the next step shows 1 s later.
  TestAudioBackend& audio = *Audio::test_backend();
  for (int s = 0; s <= 4; ++s) {
    const int clicks = audio.started_count("Saund/UI/Next");
    ASSERT_TRUE(h.press("ButtonNext")) << s;  // press and release: two frames
    EXPECT_EQ(audio.started_count("Saund/UI/Next"), clicks + 1) << s;
    EXPECT_FALSE(gate()) << s;
    h.run_seconds(0.95f - 2 * h.kStep);
    EXPECT_EQ(step(), s) << s;
    h.run_seconds(0.1f);
    EXPECT_EQ(step(), s + 1) << s;
    EXPECT_TRUE(gate()) << s;
    h.run_seconds(1.1f);
  }

  // Step 5: the finger buttons are live; open finger 3, then Back to the whole hand.
  h.run_seconds(1);
  ASSERT_TRUE(h.press("FingerButton_3"));
  ASSERT_TRUE(h.run_until([] { return at_step(7); }, 5));
  EXPECT_EQ(game_state().l_idFinger, (std::vector<int32_t>{0, 1, 2, 4}));
  h.run_seconds(1.1f);
  ASSERT_TRUE(h.press("ButtonBack"));
  ASSERT_TRUE(h.run_until([] { return at_step(6); }, 8));
  h.run_seconds(1.1f);

  // Home: fade to black and reload.
  const int loads = h.world.scene_loads();
  ASSERT_TRUE(h.press("ButtonHome"));
  ASSERT_TRUE(h.run_until([&] { return h.world.scene_loads() > loads; }, 2));
  EXPECT_EQ(flow_lines(first_line),
            (std::vector<std::string>{"Start", "IEDonePreloader", "GamesFinishAndCallback"}));

  // The reloaded scene is a fresh menu that plays like the first one.
  h.step();
  C_GameMananger& again = *C_GameMananger::mc_this;
  EXPECT_NE(again.object_id(), first_manager);
  EXPECT_FALSE(again.mg_bgGame->active_self());
  EXPECT_FALSE(again.mh_preloader->active_self());
  EXPECT_EQ(game_state().l_idFinger, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(C_SaundMananger::mc_this->ma_bg->clip->name(), "Saund/BG/BG_0");
  EXPECT_TRUE(C_SaundMananger::mc_this->ma_bg->is_playing());
  EXPECT_GT(h.world.running_task_count(), 0u);
  play(h);
  EXPECT_EQ(flow_lines(first_line), (std::vector<std::string>{"Start", "IEDonePreloader", "GamesFinishAndCallback",
                                                              "Start", "IEDonePreloader"}));
}

// The fade layer's overlay lies above everything the menu and the workshop draw: at the frame the
// screen has gone black nothing shows through, and once the workshop has faded in nothing of the
// overlay is left.
// A game paints into the nail library's colour textures; the next game starts from the art again.
TEST(GameFlow, PaintDoesNotOutliveTheGameItWasMadeIn) {
  test::SceneHarness h;
  h.load();
  h.step();
  ASSERT_TRUE(C_SpriteNail::mc_this);
  TexturePtr nail = C_SpriteNail::mc_this->mt_nailColorTexture[3];
  ASSERT_TRUE(nail);
  Image& px = nail->pixels();
  const int x = px.width / 2, y = px.height / 2;
  const std::array<uint8_t, 4> art{px.at(x, y)[0], px.at(x, y)[1], px.at(x, y)[2], px.at(x, y)[3]};
  ASSERT_GT(art[3], 0) << "the middle of a nail is opaque";
  for (int c = 0; c < 3; ++c) px.at(x, y)[c] = static_cast<uint8_t>(art[c] ^ 0x80);
  nail->mark_dirty();

  const int loads = h.world.scene_loads();
  h.world.request_reload();
  h.step();
  ASSERT_EQ(h.world.scene_loads(), loads + 1);
  h.step();
  ASSERT_TRUE(C_SpriteNail::mc_this);
  const Image& fresh = C_SpriteNail::mc_this->mt_nailColorTexture[3]->pixels();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(fresh.at(x, y)[c], art[c]) << "channel " << c;
}

TEST(GameFlow, TheFadeCoversTheWholeScreen) {
  test::SceneHarness h(nullptr, {.width = 540, .height = 960, .render = true});
  ASSERT_TRUE(h.renderer());
  Renderer& r = *h.renderer();
  // Only the pictured frames are drawn. The one pictured after the screen went black has begun
  // the fade-in (alpha about 0.97), which still leaves every pixel below 8.
  auto black_now = [&] {
    r.set_frame_hook_enabled(true);
    h.step();
    r.set_frame_hook_enabled(false);
    Image im;
    EXPECT_TRUE(r.read_screen(im));
    return black_share(im);
  };
  r.set_frame_hook_enabled(false);
  h.load();
  ASSERT_TRUE(h.run_until(gate, 3));
  h.run_seconds(1.5f);
  EXPECT_LT(black_now(), 0.01f);  // the menu
  const int from = static_cast<int>(log_lines().size());
  ASSERT_TRUE(h.press("ButtonPlay"));
  ASSERT_TRUE(h.run_until([&] { return log_find("Start", from) >= 0; }, 4));
  EXPECT_GT(black_now(), 0.999f);
  ASSERT_TRUE(h.run_until([] { return at_step(0); }, 3));
  EXPECT_LT(black_now(), 0.01f);  // the workshop
}

namespace {
// Mean colour of a 9 x 9 block of the last frame around a screen point (origin bottom-left).
Vec3 block(Renderer& r, Vec2 at) {
  Image im;
  EXPECT_TRUE(r.read_screen(im));
  Vec3 sum;
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = static_cast<int>(at.x) + dx, y = im.height - 1 - static_cast<int>(at.y) + dy;
      if (x < 0 || y < 0 || x >= im.width || y >= im.height) continue;
      const uint8_t* p = im.at(x, y);
      sum = sum + Vec3{float(p[0]), float(p[1]), float(p[2])};
      ++n;
    }
  return n ? sum * (1.f / static_cast<float>(n)) : sum;
}

// Where the button's coloured disc is drawn: a little below its centre, clear of the white icon.
Vec2 disc_of(test::SceneHarness& h, const char* button) {
  const Vec3 s = Camera::main()->world_to_screen(h.world.find_by_name(button)->transform.position() + Vec3{0, -0.07f, 0});
  return {s.x, s.y};
}

float distance(Vec3 a, Vec3 b) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
}

// Plays to the hand through the real input path and checks on the drawn frames that Next is
// where it rests while its step lasts and gone once the steps without it begin, and the same for
// Back across a finger and the return to the hand.
void buttons_follow_their_steps(test::SceneHarness& h, Renderer& r) {
  auto draw = [&] {
    r.set_frame_hook_enabled(true);
    h.step();
    r.set_frame_hook_enabled(false);
  };
  r.set_frame_hook_enabled(false);
  h.load();
  play(h);
  for (int s = 0; s < 4; ++s) {
    ASSERT_TRUE(h.press("ButtonNext"));
    ASSERT_TRUE(h.run_until([&] { return at_step(s + 1); }, 2));
    h.run_seconds(1.1f);
  }
  const Vec2 next = disc_of(h, "ButtonNext");
  draw();
  const Vec3 with_next = block(r, next);
  ASSERT_TRUE(h.press("ButtonNext"));
  ASSERT_TRUE(h.run_until([] { return at_step(5); }, 2));
  h.run_seconds(1.1f);
  draw();
  EXPECT_GT(distance(with_next, block(r, next)), 150.f) << "Next still drawn at step 5";
  EXPECT_FALSE(h.screen_of("ButtonNext")->x < static_cast<float>(r.frame_width()));

  h.run_seconds(1);
  ASSERT_TRUE(h.press("FingerButton_1"));
  ASSERT_TRUE(h.run_until([] { return at_step(7); }, 5));
  h.run_seconds(1.1f);
  const Vec2 back = disc_of(h, "ButtonBack");
  draw();
  const Vec3 with_back = block(r, back);
  EXPECT_GE(back.x, 0.f);
  ASSERT_TRUE(h.press("ButtonBack"));
  ASSERT_TRUE(h.run_until([] { return at_step(6); }, 8));
  h.run_seconds(1.1f);
  draw();
  EXPECT_GT(distance(with_back, block(r, back)), 150.f) << "Back still drawn at step 6";
  EXPECT_LT(h.screen_of("ButtonBack")->x, 0.f);
}
}  // namespace

TEST(GameFlow, HeadlessTheButtonsComeAndGoWithTheirSteps) {
  test::SceneHarness h(nullptr, {.width = 540, .height = 960, .render = true});
  ASSERT_TRUE(h.renderer());
  buttons_follow_their_steps(h, *h.renderer());
}

// The same through a real window's GPU renderer when a display is at hand (for example Xvfb).
TEST(GameFlow, InARealWindowTheButtonsComeAndGoWithTheirSteps) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  std::unique_ptr<Window> window = Window::create({.width = 540, .height = 960, .resizable = false});
  ASSERT_TRUE(window);
  std::unique_ptr<Renderer> renderer = Renderer::create(*window, {}, &h.world);
  ASSERT_TRUE(renderer);
  buttons_follow_their_steps(h, *renderer);
}

// Both returns to the menu end in a scene reload at the end of a frame. The frame drawn just
// before it stays black (the workshop never shows between the fade and the menu), and the first
// frame of the reloaded scene is the menu again.
TEST(GameFlow, TheLastFrameBeforeAReloadIsBlack) {
  const struct {
    const char* ending;
    void (C_GameMananger::*start)();
  } endings[] = {{"Home", &C_GameMananger::ReturnToMainMenu},
                 {"after the photo", &C_GameMananger::ReturnToMainMenuAfterPhoto}};
  for (const auto& e : endings) {
    test::SceneHarness h(nullptr, {.width = 108, .height = 192, .render = true});
    ASSERT_TRUE(h.renderer());
    h.load();
    play(h);
    const int loads = h.world.scene_loads();
    (C_GameMananger::mc_this.get()->*e.start)();
    for (int frames = 0; h.world.scene_loads() == loads && frames < 1000; ++frames) h.step();
    ASSERT_EQ(h.world.scene_loads(), loads + 1) << e.ending;
    Image last;  // the frame drawn in the step that reloaded
    ASSERT_TRUE(h.renderer()->read_screen(last));
    EXPECT_GT(black_share(last), 0.999f) << e.ending;
    h.step();
    ASSERT_TRUE(h.renderer()->read_screen(last));
    EXPECT_LT(black_share(last), 0.01f) << e.ending << ": the reloaded menu";
  }
}
