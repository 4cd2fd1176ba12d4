// Photo capture on a small scene: the photo is the screenshot camera's picture at its render
// texture's size, shown at the frame texture's pixel size and stored under the character's tag;
// the frame pops, turns and shrinks on exact frame counts and hands over to the ending; a photo
// that cannot be stored still shows and ends the game. In the game's own scene, the frame stays on
// screen at every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/storage/kv_store.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "gallery/ScreenshotManager.h"
#include "shell/C_GameMananger.h"
#include "storage_test_util.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

struct FixedTag : Component, SortingTagSource {
  std::string tag = "girl_2";
  std::string GetSelectedCharacterVariantTag() const override { return tag; }
};

SpritePtr flat_sprite(int w, int h, Color c, float ppu = 100) {
  Image im = Image::make(w, h);
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    im.rgba[i] = static_cast<uint8_t>(c.r * 255);
    im.rgba[i + 1] = static_cast<uint8_t>(c.g * 255);
    im.rgba[i + 2] = static_cast<uint8_t>(c.b * 255);
    im.rgba[i + 3] = 255;
  }
  return Sprite::from_texture(Texture::from_image(std::move(im)), ppu);
}

// A red square before the screenshot camera (1024 x 768 target), a 512 x 384 frame with the photo
// inside it, a character with a fixed tag and a game manager to hand over to.
void build(World& w) {
  GameObject* subject = w.create("Subject");
  subject->transform.local_position = {0, -5, 0};
  subject->add<SpriteRenderer>()->sprite = flat_sprite(8, 8, {1, 0, 0}, 8);  // 1 x 1 unit

  GameObject* cam_obj = w.create("ScreenshotCamera");
  cam_obj->transform.local_position = {0, -5, -10};
  Camera* cam = cam_obj->add<Camera>();
  cam->clear_color = {0, 0, 1, 1};
  cam->target = RenderTexture::create(1024, 768);
  cam_obj->set_active(false);

  GameObject* frame = w.create("PhotoFrame");
  frame->transform.local_position = {0.3f, 0.2f, 1};
  frame->add<SpriteRenderer>()->sprite = flat_sprite(512, 384, {1, 1, 1});
  GameObject* photo = w.create("Photo", frame);

  GameObject* holder = w.create("PhotoCapture");
  auto* c = holder->add<C_ScreenchotPhoto>();
  c->mg_ramka = frame;
  c->mg_photo = photo;
  c->ms_PhotoSpriteRenderer = photo->add<SpriteRenderer>();
  c->screenshotCamera = cam;
  c->character = holder->add<FixedTag>();

  auto* gm = w.create("GameManager")->add<C_GameMananger>();
  gm->screenchotPhoto = c;
}

class PhotoCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    h.load();
    h.step();
  }
  C_ScreenchotPhoto& photo() { return *C_ScreenchotPhoto::mc_this; }
  GameObject& frame() { return *photo().mg_ramka; }
  test::SceneHarness h{build, {.width = 540, .height = 960, .render = true}};
};

}  // namespace

TEST_F(PhotoCapture, PhotoIsTheCamerasPictureStoredUnderTheTagAndFittedToTheFrame) {
  EXPECT_FALSE(frame().active_self());
  EXPECT_EQ(frame().transform.local_scale, (Vec3{0, 0, 1}));
  EXPECT_EQ(frame().transform.local_position, (Vec3{0, 0, 1}));

  photo().f_Photo();
  ScreenshotManager& store = ScreenshotManager::Instance();
  ASSERT_EQ(store.GetScreenshotCount("girl_2"), 1);
  const TexturePtr stored = store.GetScreenshotTexture(0, "girl_2");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width(), 1024);
  EXPECT_EQ(stored->height(), 768);
  // The red subject in the middle, the camera's clear colour at the corners.
  const uint8_t* mid = stored->pixels().at(512, 384);
  const uint8_t* corner = stored->pixels().at(2, 2);
  EXPECT_GT(mid[0], 200);
  EXPECT_LT(mid[2], 50);
  EXPECT_LT(corner[0], 50);
  EXPECT_GT(corner[2], 200);
  EXPECT_EQ(stored->pixels().rgba, photo().ms_sprite->texture->pixels().rgba);

  EXPECT_EQ(photo().mg_photo->transform.local_scale, (Vec3{0.5f, 0.5f, 1}));
  EXPECT_EQ(photo().ms_PhotoSpriteRenderer->sprite, photo().ms_sprite);
  EXPECT_EQ(photo().ms_sprite->ppu, 640);
  EXPECT_FALSE(photo().screenshotCamera->game_object().active_self());
  EXPECT_TRUE(frame().active_self());
  EXPECT_TRUE(photo().mg_photo->active_self());
}

// The photo is read into the texture PreparePhoto made, a budget of fresh memory at a time; later
// photos into the last one's texture, unless someone holds on to that photo, which then stays as
// it was. Each photo shows and stores its own picture: the subject out of view, then back.
TEST_F(PhotoCapture, PhotosAreTakenInPreparedMemoryAndAPhotoHeldOnToStaysAsItWas) {
  auto red_in_the_middle = [](const Texture& t) { return t.pixels().at(512, 384)[0] > 200; };
  Transform& subject = h.world.find_by_name("Subject")->transform;
  constexpr size_t kBudget = 256 << 10;
  size_t calls = 1;
  while (!photo().PreparePhoto(kBudget)) ++calls;
  EXPECT_GE(calls, size_t{1024 * 768 * 4} / kBudget) << "more fresh memory a call than the budget";
  const size_t textures = Texture::live_count();
  photo().f_Photo();
  EXPECT_EQ(Texture::live_count(), textures) << "the photo is read into the texture made ready for it";
  const SpritePtr held = photo().ms_sprite;
  subject.local_position.x = 50;  // out of the camera's view
  photo().f_Photo();
  ASSERT_NE(photo().ms_sprite, held);
  EXPECT_NE(photo().ms_sprite->texture, held->texture) << "a photo held on to is not read back into";
  EXPECT_TRUE(red_in_the_middle(*held->texture));
  EXPECT_FALSE(red_in_the_middle(*photo().ms_sprite->texture));

  const Texture* second = photo().ms_sprite->texture.get();
  subject.local_position.x = 0;
  photo().f_Photo();
  EXPECT_EQ(photo().ms_sprite->texture.get(), second) << "the last photo's texture, held by no one, is taken again";
  EXPECT_TRUE(red_in_the_middle(*photo().ms_sprite->texture));
  EXPECT_EQ(photo().ms_PhotoSpriteRenderer->sprite, photo().ms_sprite);

  ScreenshotManager& store = ScreenshotManager::Instance();
  ASSERT_EQ(store.GetScreenshotCount("girl_2"), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("photo " + std::to_string(i));
    const TexturePtr stored = store.GetScreenshotTexture(i, "girl_2");
    ASSERT_TRUE(stored);
    EXPECT_EQ(red_in_the_middle(*stored), i != 1);
  }
}

TEST_F(PhotoCapture, FramePopsTurnsShrinksRestsAndHandsOverToTheEnding) {
  photo().f_Photo();
  Transform& t = frame().transform;
  int frames = 0;
  while (t.local_scale.x < C_ScreenchotPhoto::kGrowTo && frames < 600) {
    h.step();
    ++frames;
  }
  EXPECT_EQ(frames, 55);  // the first growth step ran inside f_Photo: 56 in all
  EXPECT_NEAR(t.local_scale.x, 1.3f * 56 / 60, 1e-4);
  while (t.local_scale.x > C_ScreenchotPhoto::kShrinkTo && frames < 600) {
    h.step();
    ++frames;
  }
  EXPECT_NEAR(frames, 55 + 60, 2);  // about a second of shrinking
  // The turn is over: r at or just below -0.5, a turn of about -53 degrees.
  const float r = t.local_rotation.z / t.local_rotation.w;
  EXPECT_LE(r, -0.5f);
  EXPECT_GT(r, -0.5f - 1.f / 60 - 1e-5f);
  EXPECT_NEAR(2 * std::atan(r) * 180 / 3.14159265f, -53.13f, 1.f);
  // Two seconds still, then the ending fades to black and hides the frame.
  h.run_seconds(2.f);
  EXPECT_TRUE(frame().active_self());
  EXPECT_NEAR(t.local_scale.x, C_ScreenchotPhoto::kShrinkTo, 0.02f);
  EXPECT_TRUE(h.run_until([&] { return !frame().active_self(); }, 1.5f)) << "the ending never hid the frame";
}

TEST_F(PhotoCapture, PhotoThatCannotBeStoredIsShownAndTheGameEnds) {
  {
    storage_test::Fault full("posix/io/rw/write", ENOSPC);
    photo().f_Photo();
  }
  EXPECT_EQ(ScreenshotManager::Instance().GetScreenshotCount("girl_2"), 0);
  EXPECT_TRUE(frame().active_self());
  EXPECT_TRUE(h.run_until([&] { return !frame().active_self(); }, 8.f)) << "the game did not go on to its ending";
}

// The game's frame at the four screen shapes: at its full size it keeps a margin of at least 5 % of
// the screen's width and height on every side, and its corners stay on screen through the turn and
// the shrink that follow.
TEST(PhotoFrameLayout, FrameFitsEveryScreenShapeAtFullSizeAndThroughItsTurn) {
  struct Shape {
    int w, h;
  };
  log_set_echo(false);
  for (const Shape sh : {Shape{1080, 1920}, Shape{1170, 2532}, Shape{1536, 2048}, Shape{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(sh.w) + "x" + std::to_string(sh.h));
    test::SceneHarness h(nullptr, {.width = sh.w, .height = sh.h});
    h.load();
    h.step();
    C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
    ASSERT_TRUE(photo && photo->mg_ramka);
    GameObject& frame = *photo->mg_ramka;
    const SpriteRenderer* card = frame.get<SpriteRenderer>();
    ASSERT_TRUE(card && card->sprite);
    struct Rect {
      float l, b, r, t;  // screen pixels
    };
    auto on_screen = [&] {
      Vec2 lo, hi;
      card->local_rect(lo, hi);
      Rect r{1e9f, 1e9f, -1e9f, -1e9f};
      for (const float x : {lo.x, hi.x})
        for (const float y : {lo.y, hi.y}) {
          const Vec3 s = Camera::main()->world_to_screen(frame.transform.transform_point({x, y, 0}));
          r = {std::min(r.l, s.x), std::min(r.b, s.y), std::max(r.r, s.x), std::max(r.t, s.y)};
        }
      return r;
    };
    photo->f_Photo();
    int frames = 0;
    while (frame.transform.local_scale.x < C_ScreenchotPhoto::kGrowTo && frames++ < 600) h.step();
    const Rect full = on_screen();
    EXPECT_GE(full.l, 0.05f * sh.w);
    EXPECT_LE(full.r, 0.95f * sh.w);
    EXPECT_GE(full.b, 0.05f * sh.h);
    EXPECT_LE(full.t, 0.95f * sh.h);
    EXPECT_GT(full.r - full.l, 0.5f * std::min(sh.w, sh.h)) << "the photo still fills much of the screen";
    int first_off = 0;  // the first frame of the turn and shrink with a corner off screen
    while (frame.transform.local_scale.x > C_ScreenchotPhoto::kShrinkTo && frames++ < 600 && !first_off) {
      h.step();
      const Rect r = on_screen();
      if (r.l < 0 || r.r > sh.w || r.b < 0 || r.t > sh.h) first_off = frames;
    }
    EXPECT_EQ(first_off, 0) << "a corner off screen while turning";
  }
}
