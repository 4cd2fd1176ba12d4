// The gallery in the game's own scene, pressed where the player sees it: the menu opens it, a
// character's photos page by page, the zoom with one delete however often it is pressed, the tag
// left without photos, the share call on a (fake) Android device, and home to the menu. The same
// way by mouse in a real window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/ScreenshotManager.h"
#include "gallery/ShareImage.h"
#include "menu/C_MG_Meny.h"
#include "scene/scene.h"
#include "services/AdsPlugin.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "shell/Character.h"
#include "tests/support/mouse.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

SpritePtr photo_sprite(uint8_t shade) {
  Image im = Image::make(108, 108);
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    im.rgba[i] = shade;
    im.rgba[i + 1] = 120;
    im.rgba[i + 2] = 200;
    im.rgba[i + 3] = 255;
  }
  return Sprite::from_texture(Texture::from_image(std::move(im)));
}

std::chrono::system_clock::time_point ticking_clock() {
  static int64_t s = 0;
  return std::chrono::system_clock::time_point{} + std::chrono::seconds(++s);
}

C_MG_Gallery& controller() { return *C_MG_Gallery::mc_this; }
ScreenshotManager& store() { return ScreenshotManager::Instance(); }

std::string tag_of(int character) { return World::current()->find_component<Character>()->VariantSortingTag(character); }

void add_photos(int character, int n) {
  store().now = &ticking_clock;
  for (int i = 0; i < n; ++i) ASSERT_TRUE(store().SaveScreenshot(photo_sprite(static_cast<uint8_t>(40 * i)), tag_of(character)));
}

int shown_frames() {
  int n = 0;
  for (const auto& f : controller().photosFrames) n += f->game_object().active_self();
  return n;
}

// The entry or a page refresh has ended and the buttons have finished sliding.
bool settled(test::SceneHarness& h) {
  const bool ok = h.run_until(
      [] {
        C_MG_Gallery* g = C_MG_Gallery::mc_this.get();
        return g && g->mg_bg->active_self() && !g->blockSwitchPage && game_state().m_activButton &&
               g->running_count() == 0;
      },
      6);
  h.run_seconds(1.1f);
  return ok;
}

// The menu is up and its Gallery button has slid in.
bool at_menu(test::SceneHarness& h) {
  const bool ok = h.run_until(
      [] { return C_MG_Meny::mc_this && C_MG_Meny::mc_this->mg_bg->active_self() && game_state().m_activButton; }, 4);
  h.run_seconds(1.6f);
  return ok;
}

// Presses through the input path (the scene harness) or by mouse through a real window.
struct Presser {
  test::SceneHarness& h;
  Window* win = nullptr;
  bool press(const std::string& object) {
    const auto at = h.screen_of(object);
    if (!at) return false;
    if (!win) {
      h.press_at(*at);
      return true;
    }
    return test::send_mouse(*win, h, SDL_MOUSEBUTTONDOWN, *at, true) && test::send_mouse(*win, h, SDL_MOUSEBUTTONUP, *at, false);
  }
};

// Menu -> gallery -> character 1 -> page 2 -> zoom -> delete -> back -> home -> menu, with five
// photos of character 1 (two pages of four) and one of character 0.
void play_through(test::SceneHarness& h, Presser m) {
  ASSERT_TRUE(at_menu(h));
  add_photos(1, 5);
  add_photos(0, 1);
  const std::vector<std::string> before = store().GetScreenshotPaths(tag_of(1));

  ASSERT_TRUE(m.press("ButtonGallery"));
  ASSERT_TRUE(settled(h)) << "the gallery opens";
  EXPECT_FALSE(C_MG_Meny::mc_this->mg_bg->active_self());
  EXPECT_EQ(controller().galleryState, GalleryState::Tags);
  Character& c = *h.world.find_component<Character>();
  ASSERT_EQ(shown_frames(), c.VariantCount());
  EXPECT_EQ(controller().photosFrames[2]->Photo()->sprite->texture, c.VariantGalleryIcon(2));

  ASSERT_TRUE(m.press("GalleryFrame_1"));
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(controller().galleryState, GalleryState::Screenshots);
  EXPECT_EQ(controller().sortingTag, tag_of(1));
  EXPECT_EQ(controller().totalPages, 2);
  EXPECT_EQ(shown_frames(), 4);

  const int ads = AdsPlugin::InterstitialRequests();
  ASSERT_TRUE(m.press("GalleryNext"));
  EXPECT_EQ(AdsPlugin::InterstitialRequests(), ads + 1) << "the next page asks for an interstitial";
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(controller().currentPage, 2);
  EXPECT_EQ(shown_frames(), 1);

  ASSERT_TRUE(m.press("GalleryFrame_0"));
  ASSERT_TRUE(settled(h));
  ASSERT_TRUE(controller().selectedPhotoFrame);
  // Delete pressed again and again while the buttons slide away: one photo goes, the zoomed one.
  ASSERT_TRUE(m.press("GalleryDelete"));
  for (int i = 0; i < 3; ++i) {
    m.press("GalleryDelete");
    h.run_seconds(0.15f);
  }
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(store().GetScreenshotPaths(tag_of(1)), std::vector<std::string>(before.begin(), before.end() - 1));
  EXPECT_EQ(store().GetScreenshotCount(tag_of(0)), 1);
  EXPECT_FALSE(controller().selectedPhotoFrame);
  EXPECT_EQ(controller().totalPages, 1);
  EXPECT_EQ(controller().currentPage, 1) << "page 2 emptied: back to page 1";
  EXPECT_EQ(shown_frames(), 4);

  ASSERT_TRUE(m.press("GalleryBack"));
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(controller().galleryState, GalleryState::Tags);
  const int loads = h.world.scene_loads();
  ASSERT_TRUE(m.press("GalleryHome"));
  ASSERT_TRUE(h.run_until([&] { return h.world.scene_loads() > loads; }, 4)) << "home reloads the scene";
  EXPECT_TRUE(at_menu(h));
  EXPECT_FALSE(controller().mg_bg->active_self());
}

class GalleryScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AdsPlugin::ResetForTests();
    platform::set_is_android_for_tests(std::nullopt);
    h.load();
    h.step();
  }
  void TearDown() override { platform::set_is_android_for_tests(std::nullopt); }
  // Opens the gallery from the menu and picks character `character`.
  void open_tag(int character) {
    ASSERT_TRUE(at_menu(h));
    ASSERT_TRUE(h.press("ButtonGallery"));
    ASSERT_TRUE(settled(h));
    ASSERT_TRUE(h.press("GalleryFrame_" + std::to_string(character)));
    ASSERT_TRUE(settled(h));
  }
  test::SceneHarness h{nullptr, {.width = 540, .height = 960}};
};

}  // namespace

TEST_F(GalleryScene, FromTheMenuThroughPagesZoomAndDeleteToHome) { play_through(h, {h}); }

TEST_F(GalleryScene, DeletingTheLastPhotoOfATagLeavesOnlyBack) {
  add_photos(2, 1);
  open_tag(2);
  ASSERT_TRUE(h.press("GalleryFrame_0"));
  ASSERT_TRUE(settled(h));
  ASSERT_TRUE(h.press("GalleryDelete"));
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(store().GetScreenshotCount(tag_of(2)), 0);
  EXPECT_EQ(controller().totalPages, 0);
  EXPECT_EQ(controller().currentPage, 0);
  EXPECT_EQ(shown_frames(), 0);
  // The page buttons are back on screen but take no press; the frames are gone.
  for (const char* b : {"GalleryPrev", "GalleryNext"}) {
    ASSERT_TRUE(h.press(b));
    h.run_seconds(0.5f);
    EXPECT_EQ(controller().currentPage, 0) << b;
    EXPECT_FALSE(controller().blockSwitchPage) << b;
  }
  h.press("GalleryFrame_0");  // where a frame stood
  h.run_seconds(0.5f);
  EXPECT_FALSE(controller().selectedPhotoFrame);
  ASSERT_TRUE(h.press("GalleryBack"));
  ASSERT_TRUE(settled(h));
  EXPECT_EQ(controller().galleryState, GalleryState::Tags);
  EXPECT_EQ(shown_frames(), h.world.find_component<Character>()->VariantCount());
}

// On every screen shape the four cards lie whole on screen, clear of each other, of the top
// buttons and of the bottom row, and a zoomed card stays on screen above the bottom row.
TEST(GalleryLayoutShapes, CardsAndButtonsFitEveryScreenShape) {
  struct Shape {
    int w, h;
  };
  for (const Shape sh : {Shape{1080, 1920}, Shape{1170, 2532}, Shape{1536, 2048}, Shape{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(sh.w) + "x" + std::to_string(sh.h));
    test::SceneHarness h(nullptr, {.width = sh.w, .height = sh.h});
    h.load();
    h.step();
    ASSERT_TRUE(at_menu(h));
    add_photos(0, 1);
    ASSERT_TRUE(h.press("ButtonGallery"));
    ASSERT_TRUE(settled(h));
    // Screen rectangles in pixels.
    struct Rect {
      float l, b, r, t;  // left, bottom, right, top
    };
    auto card_rect = [&](int i) {
      GameObject* card = h.world.find_by_name("GalleryFrame_" + std::to_string(i))->find_child("Card");
      const Vec2 half = card->get<SpriteRenderer>()->world_size() * 0.5f;
      Rect r{1e9f, 1e9f, -1e9f, -1e9f};
      for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
          const Vec3 s = Camera::main()->world_to_screen(card->transform.transform_point({sx * half.x, sy * half.y, 0}));
          r = {std::min(r.l, s.x), std::min(r.b, s.y), std::max(r.r, s.x), std::max(r.t, s.y)};
        }
      return r;
    };
    auto button_rect = [&](const char* name) {
      GameObject* b = h.world.find_by_name(name);
      const float half = b->get<BoxCollider2D>()->size.x / 2;
      const Vec3 lo = Camera::main()->world_to_screen(b->transform.transform_point({-half, -half, 0}));
      const Vec3 hi = Camera::main()->world_to_screen(b->transform.transform_point({half, half, 0}));
      return Rect{lo.x, lo.y, hi.x, hi.y};
    };
    auto apart = [](Rect a, Rect b) { return a.r <= b.l || b.r <= a.l || a.t <= b.b || b.t <= a.b; };
    const Rect home = button_rect("GalleryHome"), next = button_rect("GalleryNext"), prev = button_rect("GalleryPrev");
    for (int i = 0; i < 4; ++i) {
      const Rect c = card_rect(i);
      EXPECT_GE(c.l, 0) << i;
      EXPECT_LE(c.r, sh.w) << i;
      EXPECT_GE(c.b, 0) << i;
      EXPECT_LE(c.t, sh.h) << i;
      EXPECT_TRUE(apart(c, home) && apart(c, next) && apart(c, prev)) << "card " << i << " under a button";
      for (int j = 0; j < i; ++j) EXPECT_TRUE(apart(c, card_rect(j))) << i << " and " << j;
    }
    ASSERT_TRUE(h.press("GalleryFrame_0"));
    ASSERT_TRUE(settled(h));
    ASSERT_TRUE(h.press("GalleryFrame_0"));
    ASSERT_TRUE(settled(h));
    ASSERT_TRUE(controller().selectedPhotoFrame);
    const Rect zoomed = card_rect(0), del = button_rect("GalleryDelete");
    EXPECT_GE(zoomed.l, 0);
    EXPECT_LE(zoomed.r, sh.w);
    EXPECT_LE(zoomed.t, sh.h);
    EXPECT_GE(zoomed.b, del.t - 0.02f * sh.h) << "the zoomed card stands on the bottom row";
    EXPECT_GT(zoomed.t - zoomed.b, 0.45f * sh.h) << "a zoomed photo fills much of the screen";
  }
}

namespace {
// Stands in for the device's share plug-in: records every call.
struct FakeSharePlugin : ShareImageManager {
  struct Call {
    java::Object activity;
    std::string path, text, message;
  };
  std::vector<Call>* calls;
  explicit FakeSharePlugin(std::vector<Call>* c) : calls(c) {}
  java::Object CurrentActivity() override { return {reinterpret_cast<void*>(0x5a17)}; }
  bool ShareImage(java::Object activity, const std::string& path, const std::string& text,
                  const std::string& message) override {
    calls->push_back({activity, path, text, message});
    return true;
  }
};
std::vector<FakeSharePlugin::Call> g_shares;

// The game's scene as an Android build wires it, the plug-in faked.
void scene_with_share_plugin(World& w) {
  build_scene(w);
  auto* port = w.create("SharePort")->add<C_ShareImage>();
  port->plugin = std::make_unique<FakeSharePlugin>(&g_shares);
  w.find_component<C_MG_Gallery>()->share = port;
}
}  // namespace

TEST(GalleryShare, OnAndroidThePluginGetsActivityPathEmptyTextAndMessage) {
  g_shares.clear();
  test::SceneHarness h(scene_with_share_plugin, {.width = 540, .height = 960});
  h.load();
  h.step();
  ASSERT_TRUE(at_menu(h));
  add_photos(3, 2);
  ASSERT_TRUE(h.press("ButtonGallery"));
  ASSERT_TRUE(settled(h));
  ASSERT_TRUE(h.press("GalleryFrame_3"));
  ASSERT_TRUE(settled(h));
  ASSERT_TRUE(h.press("GalleryFrame_1"));
  ASSERT_TRUE(settled(h));

  // Off Android nothing is shared, and the zoom stays.
  platform::set_is_android_for_tests(false);
  ASSERT_TRUE(h.press("GalleryShare"));
  h.run_seconds(0.5f);
  EXPECT_TRUE(g_shares.empty());
  EXPECT_TRUE(controller().selectedPhotoFrame);

  platform::set_is_android_for_tests(true);
  ASSERT_TRUE(h.press("GalleryShare"));
  h.run_seconds(0.5f);
  platform::set_is_android_for_tests(std::nullopt);
  ASSERT_EQ(g_shares.size(), 1u);
  const FakeSharePlugin::Call& call = g_shares[0];
  EXPECT_EQ(call.activity, (java::Object{reinterpret_cast<void*>(0x5a17)}));
  EXPECT_EQ(call.path, *store().GetScreenshotPath(1, tag_of(3)));
  EXPECT_EQ(call.text, "");
  const std::string base = settings::kStoreBase;
  ASSERT_GE(base.size(), 3u);
  EXPECT_EQ(base.substr(base.size() - 3), "id=");
  EXPECT_EQ(call.message, "Try it too in the application " + base + platform::app_id());
  // Sharing changes nothing in the gallery.
  EXPECT_TRUE(controller().selectedPhotoFrame);
  EXPECT_EQ(store().GetScreenshotCount(tag_of(3)), 2);
  EXPECT_TRUE(controller().c_ButtonClose.component()->game_object().active_self());
}

TEST(GalleryRealWindow, TheMouseGoesThroughTheGalleryAndHome) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  AdsPlugin::ResetForTests();
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  test::RealWindow real = test::open_real_window(h, 540, 960);
  ASSERT_TRUE(real.window && real.renderer);
  h.load();
  h.step();
  play_through(h, {h, real.window.get()});
}
