// Main menu: the buttons' slides, keys, clicks and actions, the two ways out (workshop and
// gallery), the sound switch across a game and a reload, the
// background fitted to portrait and landscape screens, the intro's entries, idle loops and brush,
// and screenshots of the menu at rest and mid-intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "menu/AdjustMenuBackgroundToScreen.h"
#include "menu/C_MG_Meny.h"
#include "menu/C_MenyAnimation.h"
#include "menu/menu_buttons.h"
#include "scene/scene.h"
#include "services/AdsPlugin.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

constexpr float kStep = test::SceneHarness::kStep;

// Every test starts from a fresh launch: the switch is process-wide.
void fresh_launch() {
  C_Button_SoundTrigger::sound = true;
  Audio::set_paused(false);
  AdsPlugin::ResetForTests();
  log_clear();
}

int started(const std::string& clip) {
  int n = 0;
  for (auto& s : Audio::test_backend()->started())
    if (s.clip == clip) ++n;
  return n;
}

// The real scene on a phone-shaped screen.
struct Menu : ::testing::Test {
  test::SceneHarness h{nullptr, {.width = 1080, .height = 1920}};
  void SetUp() override {
    fresh_launch();
    h.load();
    h.step();
  }
  template <class C>
  C& part(const char* name) {
    GameObject* go = h.world.find_by_name(name);
    EXPECT_TRUE(go) << name;
    return *go->get<C>();
  }
  C_MG_Meny& menu() { return *C_MG_Meny::mc_this; }
  C_GameMananger& manager() { return *C_GameMananger::mc_this; }
  Vec3 local(const char* name) { return h.world.find_by_name(name)->transform.local_position; }
  Vec3 world_pos(const char* name) { return h.world.find_by_name(name)->transform.position(); }
  float overlay_alpha() { return manager().mh_spriteRenderer->color.a; }
  bool gate() { return game_state().m_activButton; }
  // Steps until the menu is idle: every button in, the gate open.
  void settle() { h.run_seconds(2); }
};

}  // namespace

// --- slides and keys -------------------------------------------------------------------------------

TEST(MenuButtons, SlideInOnTheirAxesToKeysTakenFromTheParentOnEachScreen) {
  for (auto [w, hgt] : {std::pair{1080, 1920}, std::pair{960, 540}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    fresh_launch();
    test::SceneHarness h(nullptr, {.width = w, .height = hgt});
    h.load();
    h.step();
    Transform& play = h.world.find_by_name("ButtonPlay")->transform;
    Transform& gallery = h.world.find_by_name("ButtonGallery")->transform;
    Transform& sound = h.world.find_by_name("ButtonSound")->transform;
    // The first frame: Play and Sound have just left their start keys, Gallery waits.
    EXPECT_NEAR(play.local_position.y, 1.3f, 0.01f);
    EXPECT_EQ(play.local_position.x, 0.f);
    EXPECT_NEAR(sound.local_position.x, -0.2f, 0.01f);
    h.run_seconds(0.45f);
    EXPECT_NEAR(gallery.local_position.x, -0.2f, 1e-5f) << "Gallery comes in half a second later";
    h.run_seconds(2);
    const float parent_x = sound.parent()->position().x;
    EXPECT_NEAR(parent_x, Camera::main()->screen_to_world({0, 0, 0}).x, 1e-4f) << "the left anchor";
    EXPECT_FLOAT_EQ(play.local_position.y, -0.2f);
    EXPECT_EQ(play.local_position.z, 0.f);
    EXPECT_FLOAT_EQ(sound.local_position.x, -parent_x);
    EXPECT_NEAR(sound.position().x, 0.f, 1e-4f) << "Sound rests on the screen's centre line";
    EXPECT_FLOAT_EQ(gallery.local_position.x, -0.5f * parent_x);
    EXPECT_EQ(sound.local_position.z, 0.f);
    EXPECT_TRUE(game_state().m_activButton);
  }
}

TEST_F(Menu, GalleryAndSoundKeysFollowTheParentAtEachSlideIn) {
  settle();
  auto& sound = part<C_Button_SoundTrigger>("ButtonSound");
  auto& gallery = part<C_ButtonGallery>("ButtonGallery");
  Transform& anchor = *sound.transform().parent();
  for (float x : {-0.8f, -0.3f}) {
    sound.f_DiactivButton();
    gallery.f_DiactivButton();
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(sound.transform().local_position.x, -0.2f);
    EXPECT_FLOAT_EQ(gallery.transform().local_position.x, -0.2f);
    anchor.set_position({x, anchor.position().y, anchor.position().z});
    sound.f_ActivButton();
    gallery.f_ActivButton();
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(sound.transform().local_position.x, -x);
    EXPECT_FLOAT_EQ(gallery.transform().local_position.x, -0.5f * x);
  }
}

// The screen changes shape in the last frame of Sound's slide in, when the slide has written its
// end but not yet finished: the button still comes to rest at the place of the new screen.
TEST_F(Menu, AResizeInTheLastFrameOfASlideInStillBringsSoundToItsNewPlace) {
  settle();
  auto& sound = part<C_Button_SoundTrigger>("ButtonSound");
  Transform& t = sound.transform();
  sound.f_DiactivButton();
  h.run_seconds(1.1f);
  sound.f_ActivButton();
  const float old_rest = -t.parent()->position().x;
  int frames = 0;
  while (!(t.local_position.x == old_rest && sound.running_count("IEMuve") > 0) && frames++ < 120) h.step();
  ASSERT_EQ(t.local_position.x, old_rest) << "the slide never reached its end with the slide still running";
  Screen::set_size(1920, 1080);
  h.step();
  h.run_seconds(0.5f);
  const float new_rest = -t.parent()->position().x;
  ASSERT_GT(std::abs(new_rest - old_rest), 0.5f) << "the new screen must move Sound's place";
  EXPECT_EQ(sound.running_count("IEMuve"), 0);
  EXPECT_FLOAT_EQ(t.local_position.x, new_rest);
  EXPECT_NEAR(t.position().x, 0.f, 1e-4f) << "Sound rests on the screen's centre line";
}

// --- Play --------------------------------------------------------------------------------------------

// Pressed while Play is still sliding in (the step controller has opened the gate at start-up)
// and at rest: the gate closes at once, Gallery leaves first, Sound and Play half a second later,
// then the manager fades to black, hides the menu and opens the workshop.
TEST_F(Menu, PlayClosesTheGateAndHandsOverOnceTheButtonsHaveLeft) {
  for (float press_at : {0.45f, 2.f}) {
    SCOPED_TRACE(press_at);
    if (press_at > 1) {
      fresh_launch();
      h.world.request_reload();
      h.step(2);
    }
    h.run_seconds(press_at);
    ASSERT_TRUE(gate()) << "open since start-up";
    const float play_y = local("ButtonPlay").y;
    if (press_at < 1) {
      ASSERT_GT(play_y, 0.f) << "Play is still on its way in";
    }
    const int clicks = started("Saund/UI/Play");
    const float gallery_x = local("ButtonGallery").x;
    ASSERT_TRUE(h.press("ButtonPlay"));
    EXPECT_FALSE(gate());
    EXPECT_EQ(started("Saund/UI/Play"), clicks + 1) << "click 0";
    EXPECT_EQ(part<C_ButtonPlay>("ButtonPlay").running_count("IEScale"), 1);
    // Gallery is on its way out (or never came in); Sound and Play have not moved off yet.
    h.run_seconds(0.4f);
    if (press_at < 1) {
      EXPECT_NEAR(local("ButtonGallery").x, -0.2f, 1e-5f) << "Gallery never slides in";
    } else {
      EXPECT_LT(local("ButtonGallery").x, gallery_x - 0.05f);
    }
    EXPECT_EQ(part<C_ButtonGallery>("ButtonGallery").running_count("IEMuve"), 1);
    EXPECT_EQ(manager().running_count("IEStartGame"), 0);
    EXPECT_FALSE(gate());
    ASSERT_TRUE(h.run_until([&] { return manager().running_count("IEStartGame") == 1; }, 0.2f));
    EXPECT_EQ(part<C_ButtonPlay>("ButtonPlay").running_count("IEMuve"), 1);
    EXPECT_EQ(part<C_Button_SoundTrigger>("ButtonSound").running_count("IEMuve"), 1);
    EXPECT_FALSE(gate()) << "IEActivButton must not reopen the gate while the menu leaves";
    EXPECT_TRUE(menu().mg_bg->active_self());

    ASSERT_TRUE(h.run_until([] { return log_has("Start"); }, 1.5f));
    EXPECT_GT(overlay_alpha(), 0.95f) << "black (the fade back has taken its first step)";
    EXPECT_FALSE(menu().mg_bg->active_self());
    EXPECT_EQ(menu().c_menyAnimation->running_count(), 0);
    ASSERT_TRUE(h.run_until([] { return log_has("IEDonePreloader"); }, 1.5f));
    EXPECT_FLOAT_EQ(local("ButtonPlay").y, 1.3f);
    EXPECT_FLOAT_EQ(local("ButtonSound").x, -0.2f);
    EXPECT_FLOAT_EQ(local("ButtonGallery").x, -0.2f);
  }
}

// --- Gallery -----------------------------------------------------------------------------------------

namespace {
// Stands in for the gallery: records what the screen looked like when it was opened.
class RecordingGallery : public Component, public GalleryPort {
 public:
  int activations = 0;
  float overlay_alpha = -1;
  bool menu_shown = true;
  int intro_tasks = -1;
  void f_Activate() override {
    ++activations;
    overlay_alpha = C_GameMananger::mc_this->mh_spriteRenderer->color.a;
    menu_shown = C_MG_Meny::mc_this->mg_bg->active_self();
    intro_tasks = C_MG_Meny::mc_this->c_menyAnimation->running_count();
  }
};

void scene_with_gallery(World& w) {
  build_scene(w);
  w.find_component<C_MG_Meny>()->c_gallery = w.create("Gallery")->add<RecordingGallery>();
}
}  // namespace

TEST(MenuGallery, OpensTheGalleryOnceTheScreenIsBlackAndTheMenuHidden) {
  fresh_launch();
  test::SceneHarness h(scene_with_gallery);
  h.load();
  h.run_seconds(2);
  auto* gallery = h.world.find_by_name("Gallery")->get<RecordingGallery>();
  ASSERT_TRUE(h.press("ButtonGallery"));
  EXPECT_EQ(started("Saund/UI/Rating"), 1) << "click 2";
  EXPECT_FALSE(game_state().m_activButton) << "Play cannot start a game while the gallery opens";
  EXPECT_EQ(AdsPlugin::InterstitialRequests(), 0) << "the request waits for the pulse";
  const uint64_t pressed = h.world.time().frame;
  ASSERT_TRUE(h.run_until([] { return AdsPlugin::InterstitialRequests() == 1; }, 1));
  EXPECT_EQ(h.world.time().frame - pressed, 24u) << "0.4 s";
  EXPECT_EQ(C_MG_Meny::mc_this->running_count("IEDeactivateButtonsAndOpenGallery"), 1);
  ASSERT_TRUE(h.run_until([&] { return gallery->activations > 0; }, 3));
  EXPECT_GE(gallery->overlay_alpha, 1.f);
  EXPECT_FALSE(gallery->menu_shown);
  EXPECT_EQ(gallery->intro_tasks, 0);
  EXPECT_EQ(C_GameMananger::mc_this->running_count("IEStartGame"), 0);
  h.run_seconds(3);
  EXPECT_EQ(gallery->activations, 1);
}

// --- the sound switch ----------------------------------------------------------------------------

TEST_F(Menu, SoundToggledTwiceReturnsToTheFirstStateAndIcon) {
  settle();
  auto& button = part<C_Button_SoundTrigger>("ButtonSound");
  auto& icon = part<SpriteRenderer>("ButtonSound");
  AudioSource& music = *C_SaundMananger::mc_this->ma_bg;
  ASSERT_TRUE(music.is_playing());
  ASSERT_EQ(icon.sprite, button.spriteOn);
  ASSERT_NE(button.spriteOn, button.spriteOff);
  for (bool expect_on : {false, true}) {
    SCOPED_TRACE(expect_on);
    const int clicks = started("Saund/UI/Quit");
    ASSERT_TRUE(h.press("ButtonSound"));
    EXPECT_EQ(started("Saund/UI/Quit"), clicks + 1) << "click 1";
    EXPECT_NE(C_Button_SoundTrigger::sound, expect_on) << "the switch waits for the pulse";
    h.run_seconds(0.5f);
    EXPECT_EQ(C_Button_SoundTrigger::sound, expect_on);
    EXPECT_EQ(Audio::paused(), !expect_on);
    EXPECT_EQ(Audio::test_backend()->paused(), !expect_on);
    EXPECT_EQ(icon.sprite, expect_on ? button.spriteOn : button.spriteOff);
    const float before = music.time();
    h.run_seconds(0.5f);
    EXPECT_TRUE(music.is_playing());
    if (expect_on) {
      EXPECT_GT(music.time(), before);
    } else {
      EXPECT_EQ(music.time(), before) << "paused, not stopped";
    }
  }
}

TEST_F(Menu, SoundOffStaysOffThroughAGameAndTheReload) {
  settle();
  ASSERT_TRUE(h.press("ButtonSound"));
  h.run_seconds(0.5f);
  ASSERT_FALSE(C_Button_SoundTrigger::sound);
  ASSERT_TRUE(h.press("ButtonPlay"));
  ASSERT_TRUE(h.run_until([] { return log_has("IEDonePreloader"); }, 4));
  // The workshop music started while paused: it is frozen like every other source.
  AudioSource& music = *C_SaundMananger::mc_this->ma_bg;
  EXPECT_EQ(music.clip->name(), "Saund/BG/BG_1");
  const int loads = h.world.scene_loads();
  manager().ReturnToMainMenu();
  ASSERT_TRUE(h.run_until([&] { return h.world.scene_loads() > loads; }, 3));
  h.run_seconds(1.5f);
  auto& button = part<C_Button_SoundTrigger>("ButtonSound");
  EXPECT_EQ(part<SpriteRenderer>("ButtonSound").sprite, button.spriteOff);
  EXPECT_TRUE(Audio::paused());
  EXPECT_TRUE(Audio::test_backend()->paused());
  AudioSource& menu_music = *C_SaundMananger::mc_this->ma_bg;
  const float at = menu_music.time();
  h.run_seconds(0.5f);
  EXPECT_EQ(menu_music.time(), at);
  // Switching it on again in the new scene resumes everything.
  ASSERT_TRUE(h.press("ButtonSound"));
  h.run_seconds(0.5f);
  EXPECT_TRUE(C_Button_SoundTrigger::sound);
  EXPECT_FALSE(Audio::paused());
  EXPECT_EQ(part<SpriteRenderer>("ButtonSound").sprite, button.spriteOn);
}

// --- Exit, Rating, More games (not placed in the game's menu) ----------------------------------

namespace {
void shell_with_extra_buttons(World& w) {
  SceneContext ctx{w};
  build_shell(ctx);
  build_buttons(ctx);
  GameObject* parent = w.create("ExtraButtons");
  auto place = [&](const char* name, float y) {
    GameObject* go = w.create(name, parent);
    go->transform.local_position = {0, y, 0};
    go->add<BoxCollider2D>()->size = {0.25f, 0.25f};
    return go;
  };
  place("Exit", 0.6f)->add<C_ButtonExit>();
  place("Rating", 0.f)->add<C_ButtonRating>();
  place("MoreGames", -0.6f)->add<C_Button_MoreGames>();
}
}  // namespace

TEST(MenuExtraButtons, SlideToTheirKeysAndActWhenThePulseEnds) {
  struct Case {
    C_AnimatedButton* (*find)(GameObject*);
    const char* name;
    float from, to, out;
    const char* click;
    std::string opened;  // the address opened, or empty for quit
  };
  const Case cases[] = {
      {[](GameObject* g) -> C_AnimatedButton* { return g->get<C_ButtonExit>(); }, "Exit", -0.2f, 0.23f, -0.2f, "Saund/UI/Quit", ""},
      {[](GameObject* g) -> C_AnimatedButton* { return g->get<C_ButtonRating>(); }, "Rating", 0.2f, -0.15f, 0.2f, "Saund/UI/Rating",
       settings::kRatingPage},
      {[](GameObject* g) -> C_AnimatedButton* { return g->get<C_Button_MoreGames>(); }, "MoreGames", -0.9f, 0.05f, -0.9f, "Saund/UI/Quit", settings::kDeveloperPage},
  };
  fresh_launch();
  platform::set_url_program_for_tests("true");
  platform::clear_quit_request();
  test::SceneHarness h(shell_with_extra_buttons);
  h.load();
  h.step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = h.world.find_by_name(c.name);
    C_AnimatedButton* button = c.find(go);
    ASSERT_TRUE(button);
    Transform& t = go->transform;
    button->f_ActivButton();
    EXPECT_NEAR(t.local_position.x, c.from, 0.01f);
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(t.local_position.x, c.to);
    ASSERT_TRUE(game_state().m_activButton);

    const int clicks = started(c.click);
    log_clear();
    ASSERT_TRUE(h.press(c.name));
    EXPECT_EQ(started(c.click), clicks + 1);
    EXPECT_FALSE(platform::quit_requested());
    EXPECT_FALSE(log_has("Open URL: " + c.opened)) << "nothing before the pulse ends";
    h.run_seconds(0.5f);
    if (c.opened.empty()) {
      EXPECT_TRUE(platform::quit_requested());
      platform::clear_quit_request();
    } else {
      EXPECT_TRUE(log_has("Open URL: " + c.opened));
      EXPECT_FALSE(platform::quit_requested());
    }
    button->f_DiactivButton();
    h.run_seconds(1.1f);
    EXPECT_FLOAT_EQ(t.local_position.x, c.out);
  }
  platform::set_url_program_for_tests("");
}

// --- the background fitted to the screen ----------------------------------------------------------

// The hand picture spans a portrait screen's width and, on a landscape screen, the width of its
// short side (so it stays below the title), in the texture's proportions.
TEST(MenuBackground, FitsPortraitAndLandscapeScreensWithTheHandAcrossTheShortSide) {
  for (auto [w, hgt] : {std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1280, 720}, std::pair{960, 540}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    fresh_launch();
    test::SceneHarness h(nullptr, {.width = w, .height = hgt});
    h.load();
    auto& fit = *h.world.find_by_name("Menu")->get<AdjustMenuBackgroundToScreen>();
    const float H = 2, W = H * static_cast<float>(w) / static_cast<float>(hgt);
    EXPECT_EQ(fit.background->draw_mode, SpriteRenderer::DrawMode::Sliced);
    EXPECT_FLOAT_EQ(fit.background->size.x, W);
    EXPECT_FLOAT_EQ(fit.background->size.y, H);

    SpriteRenderer& pic = *fit.hand;
    const float tw = static_cast<float>(pic.sprite->texture->width());
    const float th = static_cast<float>(pic.sprite->texture->height());
    EXPECT_EQ(pic.draw_mode, SpriteRenderer::DrawMode::Sliced);
    const float across = std::min(W, H);
    EXPECT_FLOAT_EQ(pic.size.x, across);
    EXPECT_NEAR(pic.size.y, across * th / tw, 1e-5f);
    const Vec3 hp = pic.transform().position();
    EXPECT_FLOAT_EQ(hp.x, W / 2);
    EXPECT_FLOAT_EQ(hp.y, -H / 2);

    const Vec3 bp = fit.brush->transform.position();
    const Vec2 n = fit.brushNailNormalizedPostionOnBackground;
    EXPECT_NEAR(bp.x, hp.x - pic.size.x + pic.size.x * n.x, 1e-5f);
    EXPECT_NEAR(bp.y, fit.brushHeightInWorldUnits + hp.y + pic.size.y * n.y, 1e-5f);

    EXPECT_NEAR(fit.frame->size.x, W * 0.92f, 1e-5f);
    EXPECT_NEAR(fit.frame->size.y, 0.42f, 1e-5f) << "the authored height is kept";
    // The brush tip lands inside the screen, on the hand picture.
    EXPECT_GT(bp.x, -W / 2);
    EXPECT_LT(bp.x, W / 2);
    EXPECT_LT(bp.y, H / 2);
  }
}

// --- the intro -----------------------------------------------------------------------------------

namespace {
// A bare intro: `stickers` stickers (sticker 0 starts at y 2, sticker 6 at y 1.5, the others at
// 3 + their index), five decorations and hearts starting at y 1 + index, and a brush.
struct Intro {
  int stickers = 8;
  test::SceneHarness h;
  C_MenyAnimation* intro = nullptr;

  explicit Intro(int sticker_count)
      : stickers(sticker_count), h([this](World& w) { build(w); }) {
    fresh_launch();
    h.load();
  }
  void build(World& w) {
    GameObject* root = w.create("Intro");
    intro = root->add<C_MenyAnimation>();
    auto make = [&](const std::string& name, float x, float y) {
      GameObject* go = w.create(name, root);
      go->transform.local_position = {x, y, 0.5f};
      return Ref<GameObject>(go);
    };
    for (int k = 0; k < 5; ++k) {
      intro->mt_decoration.push_back(make("Decor_" + std::to_string(k), 0.1f * static_cast<float>(k), 1.f + static_cast<float>(k)));
      intro->mt_heart.push_back(make("Heart_" + std::to_string(k), -0.1f * static_cast<float>(k), 1.f + static_cast<float>(k)));
    }
    for (int k = 0; k < stickers; ++k) {
      const float y = k == 0 ? 2.f : k == 6 ? 1.5f : 3.f + static_cast<float>(k);
      intro->mt_stickers.push_back(make("Sticker_" + std::to_string(k), 0.05f * static_cast<float>(k), y));
    }
    intro->mt_brush = make("Brush", 0, 0);
    intro->ac_muveDecor = Curve::ease(0, 1, 1, 0);
    intro->ac_muveHeart = Curve::ease(0, 1, 1, 0);
    intro->ac_muveStick = Curve::ease(0, 9, 1, 9);
    intro->ac_workDecor = Curve::linear(0, 0, 1, 0.1f);
    intro->ac_workHeart = Curve::linear(0, 1, 1, 1.5f);
    intro->ac_workStick = Curve::linear(0, 0, 1, 0.2f);
    intro->ac_workBrush = Curve::linear(0, 0, 1, 0.4f);
  }
  Vec3 at(const std::string& name) { return h.world.find_by_name(name)->transform.local_position; }
};
}  // namespace

TEST(MenuIntro, StickersEnterInTwoGroupsSharingOneCurve) {
  Intro s(8);
  s.intro->f_StartGame();
  s.h.step();
  // The first frame of the entry moves sticker 0 from its start; the others wait.
  EXPECT_LT(s.at("Sticker_0").y, 2.f);
  EXPECT_GT(s.at("Sticker_0").y, 1.9f);
  EXPECT_EQ(s.at("Sticker_0").z, 0.f);
  EXPECT_FLOAT_EQ(s.at("Sticker_0").x, 0.f);
  EXPECT_FLOAT_EQ(s.at("Sticker_1").y, 4.f);
  // 0.4 s a sticker: after six of them the curve is rewritten for the second group.
  const uint64_t begun = s.h.world.time().frame;
  ASSERT_TRUE(s.h.run_until([&] { return s.intro->ac_muveStick.key(1).value == 0.13f; }, 3));
  EXPECT_EQ(s.h.world.time().frame - begun, 6 * 24u) << "six stickers of 0.4 s";
  EXPECT_LT(s.at("Sticker_6").y, 1.5f);
  EXPECT_GT(s.at("Sticker_6").y, 1.45f);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(s.at("Sticker_" + std::to_string(k)).y, 0.f) << k;
  EXPECT_FLOAT_EQ(s.at("Sticker_7").y, 10.f);
  EXPECT_FLOAT_EQ(s.intro->ac_muveStick.key(0).value, 1.5f) << "the seventh sticker's start";
  EXPECT_FLOAT_EQ(s.intro->ac_muveStick.key(1).value, 0.13f);
  EXPECT_EQ(s.intro->running_count("IEWorkStickers"), 0);
  s.h.run_seconds(0.85f);
  EXPECT_FLOAT_EQ(s.at("Sticker_6").y, 0.13f);
  EXPECT_FLOAT_EQ(s.at("Sticker_7").y, 0.13f);
  EXPECT_FLOAT_EQ(s.at("Sticker_7").x, 0.35f);
  EXPECT_EQ(s.intro->running_count("IEStartStickers"), 0);
  EXPECT_EQ(s.intro->running_count("IEWorkStickers"), 1);
}

// A menu with fewer than seven stickers ends its entry after its last sticker and idles on them.
TEST(MenuIntro, FewerThanSevenStickersEndTheEntryAfterTheLast) {
  for (int count : {0, 1, 6}) {
    SCOPED_TRACE(count);
    Intro s(count);
    s.intro->f_StartGame();
    s.h.run_seconds(0.42f * static_cast<float>(count) + 0.1f);
    EXPECT_EQ(s.intro->running_count("IEStartStickers"), 0);
    for (int k = 0; k < count; ++k) EXPECT_FLOAT_EQ(s.at("Sticker_" + std::to_string(k)).y, 0.f) << k;
    s.h.run_seconds(5);  // the idle loop runs (or, with none, ends quietly)
    EXPECT_EQ(s.intro->running_count("IEWorkStickers"), count > 0 ? 1 : 0);
    EXPECT_EQ(s.intro->running_count("IEBrushWork"), 1);
  }
}

TEST(MenuIntro, StoppingMidEntryLeavesTheRestWhereTheyWereAuthored) {
  Intro s(8);
  s.intro->f_StartGame();
  s.h.run_seconds(1.0f);  // sticker 2 is half-way in
  const float mid = s.at("Sticker_2").y;
  EXPECT_GT(mid, 0.f);
  EXPECT_LT(mid, 2.f);
  s.intro->f_DoneGame();
  EXPECT_EQ(s.intro->running_count(), 0);
  s.h.run_seconds(3);
  EXPECT_FLOAT_EQ(s.at("Sticker_2").y, mid) << "keeps the pose of that frame";
  for (int k = 3; k < 8; ++k) {
    const float authored = k == 6 ? 1.5f : 3.f + static_cast<float>(k);
    EXPECT_FLOAT_EQ(s.at("Sticker_" + std::to_string(k)).y, authored) << k;
    EXPECT_FLOAT_EQ(s.at("Sticker_" + std::to_string(k)).z, 0.5f) << k;
  }
}

// One frame longer than a whole entry moves the piece once past its end; the next piece starts
// in the following frame.
TEST(MenuIntro, AFrameLongerThanAnEntryMovesThePieceOnceAndTheNextStartsNextFrame) {
  Intro s(8);
  s.intro->ac_muveDecor = Curve{{0, 1, 0, 0}, {1, 0, 0, 0}, {1.5f, -0.5f, 0, 0}};
  s.intro->f_StartGame();                  // first step with the time of frame 0 (none)
  s.h.world.run_frame(1.f);                // t = 1.5 for decoration 0
  EXPECT_FLOAT_EQ(s.at("Decor_0").y, -0.5f);
  EXPECT_FLOAT_EQ(s.at("Decor_1").y, 2.f);
  s.h.world.run_frame(0.1f);
  EXPECT_FLOAT_EQ(s.at("Decor_0").y, -0.5f);
  EXPECT_NEAR(s.at("Decor_1").y, s.intro->ac_muveDecor.evaluate(0.15f), 1e-6f);
}

TEST(MenuIntro, TheBrushSwingsOnItsCurveEveryTwoSeconds) {
  Intro b(8);
  b.intro->f_StartGame();
  for (float seconds : {1.f, 2.5f}) {  // half-way through the first swing, a quarter into the second
    b.h.run_seconds(seconds - (seconds > 1 ? 1.f : 0.f));
    const Quat q = b.h.world.find_by_name("Brush")->transform.local_rotation;
    const float c = b.intro->ac_workBrush.evaluate(seconds > 2 ? 0.25f : 0.5f);
    // Within a frame's step: a swing may end one frame late.
    EXPECT_NEAR(2 * std::atan2(q.z, q.w), 2 * std::atan(c), 0.01f) << seconds;
    EXPECT_EQ(q.x, 0.f);
    EXPECT_EQ(q.y, 0.f);
  }
  EXPECT_EQ(b.intro->running_count("IEBrushWork"), 1);
}

TEST(MenuIntro, IdleLoopsVisitEveryPieceAndWriteOnlyTheirProperty) {
  Intro s(8);
  s.intro->f_StartGame();
  s.h.run_seconds(4);  // every entry is over
  ASSERT_EQ(s.intro->running_count("IEWorkDecoration"), 1);
  ASSERT_EQ(s.intro->running_count("IEWorkHeart"), 1);
  ASSERT_EQ(s.intro->running_count("IEWorkStickers"), 1);
  std::set<int> decor, hearts, stickers;
  for (int f = 0; f < 120 * 60; ++f) {
    s.h.step();
    for (int k = 0; k < 5; ++k) {
      const Vec3 d = s.at("Decor_" + std::to_string(k));
      if (d.y > 0) decor.insert(k);
      EXPECT_FLOAT_EQ(d.x, 0.1f * static_cast<float>(k));
      const Vec3 sc = s.h.world.find_by_name("Heart_" + std::to_string(k))->transform.local_scale;
      if (sc.x > 1) hearts.insert(k);
      EXPECT_EQ(sc.x, sc.y);
      EXPECT_EQ(sc.z, 1.f);
    }
    for (int k = 0; k < 8; ++k) {
      const Quat q = s.h.world.find_by_name("Sticker_" + std::to_string(k))->transform.local_rotation;
      if (q.z > 0) stickers.insert(k);
      EXPECT_EQ(q.x, 0.f);
      EXPECT_EQ(q.y, 0.f);
    }
    EXPECT_EQ(s.intro->running_count("IEWorkDecoration"), 1) << "one cycle at a time";
    EXPECT_EQ(s.intro->running_count("IEBrushWork"), 1);
  }
  EXPECT_EQ(decor.size(), 5u);
  EXPECT_EQ(hearts.size(), 5u);
  EXPECT_EQ(stickers.size(), 8u);
}

TEST_F(Menu, LeavingTheMenuStopsTheIntroWhereItIs) {
  h.run_seconds(0.7f);  // in the middle of every entry
  C_MenyAnimation& intro = *menu().c_menyAnimation;
  ASSERT_EQ(intro.running_count("IEStartStickers"), 1);
  Transform& last = h.world.find_by_name("Sticker_7")->transform;
  const Vec3 authored = last.local_position;
  menu().f_DiactivLevel();
  EXPECT_EQ(intro.running_count(), 0);
  EXPECT_FALSE(menu().mg_bg->active_self());
  h.run_seconds(2);
  EXPECT_EQ(last.local_position, authored);
}

// --- pictures --------------------------------------------------------------------------------------

namespace {
// Fraction of pixels in the picture that are nearly black.
float black_share(const Image& im) {
  size_t dark = 0;
  for (size_t i = 0; i + 3 < im.rgba.size(); i += 4)
    if (im.rgba[i] < 24 && im.rgba[i + 1] < 24 && im.rgba[i + 2] < 24) ++dark;
  return static_cast<float>(dark) / static_cast<float>(im.rgba.size() / 4);
}
}  // namespace

// The menu at rest and in the middle of its intro on phone and landscape screens. The pictures
// are for looking at; the checks only make sure the menu is really on screen.
TEST(MenuShots, PortraitAndLandscapeAtRestAndMidIntro) {
  for (auto [w, hgt] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{960, 540}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(hgt);
    SCOPED_TRACE(size);
    fresh_launch();
    test::SceneHarness h(nullptr, {.width = w, .height = hgt, .render = true});
    ASSERT_TRUE(h.renderer());
    // Only the pictured frames are drawn.
    auto shoot = [&](float at, const std::string& png) {
      h.renderer()->set_frame_hook_enabled(false);
      h.run_seconds(at - static_cast<float>(h.world.time().time) - kStep);
      h.renderer()->set_frame_hook_enabled(true);
      h.step();
      EXPECT_TRUE(h.screenshot(png));
    };
    h.load();
    shoot(0.8f, "menu_intro_" + size + ".png");
    shoot(5.f, "menu_" + size + ".png");
    Image im;
    ASSERT_TRUE(h.renderer()->read_screen(im));
    EXPECT_EQ(im.width, w);
    EXPECT_LT(black_share(im), 0.01f);
    // The Play button is drawn where the button is: pink just inside its lower rim.
    const Vec3 play = Camera::main()->world_to_screen(h.world.find_by_name("ButtonPlay")->transform.position() +
                                                      Vec3{0, -0.12f, 0});
    const uint8_t* px = im.at(static_cast<int>(play.x), hgt - 1 - static_cast<int>(play.y));
    EXPECT_GT(px[0], 180) << "pink";
    EXPECT_LT(px[1], 190);
  }
}

// The same pictures through a real window's GPU renderer, when a display is at hand (for example
// under Xvfb); the headless runs above use the software renderer.
TEST(MenuShots, RealWindowLandscapeAndPortrait) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{540, 960}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(hgt);
    SCOPED_TRACE(size);
    fresh_launch();
    test::SceneHarness h(nullptr, {.width = w, .height = hgt});
    std::unique_ptr<Window> window = Window::create({.width = w, .height = hgt, .resizable = false});
    ASSERT_TRUE(window);
    std::unique_ptr<Renderer> renderer = Renderer::create(*window, {}, &h.world);
    ASSERT_TRUE(renderer);
    h.load();
    renderer->set_frame_hook_enabled(false);
    h.run_seconds(5);
    renderer->set_frame_hook_enabled(true);
    h.step();
    EXPECT_TRUE(renderer->screenshot("menu_window_" + renderer->backend() + "_" + size + ".png"));
    Image im;
    ASSERT_TRUE(renderer->read_screen(im));
    EXPECT_LT(black_share(im), 0.01f);
  }
}
