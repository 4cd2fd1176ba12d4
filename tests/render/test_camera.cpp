// Cameras: screen/viewport/world conversions on phone-shaped screens, the main camera lookup,
// depth order and clearing, culling, and rendering into render textures that are read back.
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/render/png.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

struct ScreenSize {
  int w, h;
};

class CameraConversions : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    Screen::set_size(GetParam().w, GetParam().h);
    GameObject* go = world.create("cam");
    go->transform.local_position = {0, 0, -10};
    cam = go->add<Camera>();
  }
  World world;
  Camera* cam = nullptr;
};

TEST_P(CameraConversions, ScreenCornersAndCentreMapToTheView) {
  const float W = static_cast<float>(GetParam().w), H = static_cast<float>(GetParam().h);
  const float a = W / H;
  EXPECT_FLOAT_EQ(cam->aspect(), a);
  EXPECT_EQ(cam->pixel_width(), GetParam().w);
  struct Case {
    Vec3 screen;
    Vec3 world;
  } cases[] = {
      {{0, 0, 10}, {-a, -1, 0}},
      {{W, H, 10}, {a, 1, 0}},
      {{W / 2, H / 2, 0}, {0, 0, -10}},
      {{0, H, 0}, {-a, 1, -10}},    // top-left corner at depth 0: the gallery's left anchor
      {{W, H, 9}, {a, 1, -1}},      // top-right, 9 units in front: the menu's right anchor
      {{W / 4, H * 0.75f, 5}, {-a / 2, 0.5f, -5}},
      {{W / 2, H * 0.2f, 0}, {0, -0.6f, -10}},
  };
  for (const Case& c : cases) {
    const Vec3 w = cam->screen_to_world(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.screen.x << "," << c.screen.y;
    EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.screen.x << "," << c.screen.y;
    EXPECT_NEAR(w.z, c.world.z, 1e-4) << c.screen.x << "," << c.screen.y;
    const Vec3 back = cam->world_to_screen(c.world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-2);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2);
    EXPECT_NEAR(back.z, c.screen.z, 1e-4);
    const Vec3 vp = cam->world_to_viewport(c.world);
    EXPECT_NEAR(vp.x, c.screen.x / W, 1e-5);
    EXPECT_NEAR(vp.y, c.screen.y / H, 1e-5);
    const Vec3 from_vp = cam->viewport_to_world(vp);
    EXPECT_NEAR(from_vp.x, c.world.x, 1e-4);
    EXPECT_NEAR(from_vp.y, c.world.y, 1e-4);
  }
}

TEST_P(CameraConversions, MovedAndSizedCameraShiftsAndScalesTheView) {
  const float W = static_cast<float>(GetParam().w), H = static_cast<float>(GetParam().h);
  const float a = W / H;
  cam->transform().local_position = {1, 2, -10};
  cam->orthographic_size = 5;
  const Vec3 centre = cam->screen_to_world({W / 2, H / 2, 10});
  EXPECT_NEAR(centre.x, 1, 1e-4);
  EXPECT_NEAR(centre.y, 2, 1e-4);
  const Vec3 bl = cam->screen_to_world({0, 0, 10});
  EXPECT_NEAR(bl.x, 1 - 5 * a, 1e-3);
  EXPECT_NEAR(bl.y, -3, 1e-4);
  EXPECT_NEAR(cam->view_size().y, 10, 1e-5);
  // A camera turned 90 degrees sees world +x at the top of the screen.
  cam->transform().local_rotation = Quat::about_z_degrees(90);
  const Vec3 top = cam->screen_to_world({W / 2, H, 10});
  EXPECT_NEAR(top.x, 1 - 5, 1e-3);
  EXPECT_NEAR(top.y, 2, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, CameraConversions,
                         ::testing::Values(ScreenSize{1080, 1920}, ScreenSize{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(CameraTarget, AspectAndPixelsComeFromTheRenderTexture) {
  Screen::set_size(1080, 1920);
  World world;
  auto* cam = world.create("cam")->add<Camera>();
  cam->target = RenderTexture::create(1024, 768);
  EXPECT_EQ(cam->pixel_width(), 1024);
  EXPECT_EQ(cam->pixel_height(), 768);
  EXPECT_FLOAT_EQ(cam->aspect(), 1024.f / 768.f);
  const Vec3 tr = cam->screen_to_world({1024, 768, 1});
  EXPECT_NEAR(tr.x, 1024.f / 768.f, 1e-4);
  EXPECT_NEAR(tr.y, 1, 1e-5);
}

TEST(CameraMain, IsTheActiveCameraTaggedMainCamera) {
  World world;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* other = world.create("other")->add<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not main";
  GameObject* go = world.create("main");
  go->tag = "MainCamera";
  auto* main = go->add<Camera>();
  EXPECT_EQ(Camera::main(), main);
  go->set_active(false);
  EXPECT_EQ(Camera::main(), nullptr);
  go->set_active(true);
  main->set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  (void)other;
}

TEST(ScreenSize, TinySizesStayAtLeastOnePixel) {
  Screen::set_size(0, -5);
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
  Screen::set_size(1280, 720);
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
}

using CameraRender = HeadlessScene;

TEST_F(CameraRender, SpritePlacedAtAScreenPointLightsThatPixel) {
  window->resize(320, 180);  // landscape
  ASSERT_EQ(Screen::width(), 320);
  ASSERT_EQ(Screen::height(), 180);
  const Vec3 at = camera->screen_to_world({80, 45, 10});
  add_sprite(solid_texture(4, 4, kWhite), at, 90);
  const Image im = frame();
  ASSERT_EQ(im.width, 320);
  ASSERT_EQ(im.height, 180);
  EXPECT_PIXEL(im, 80, 180 - 45, kWhite);
  EXPECT_PIXEL(im, 80, 45, kBlack);
  EXPECT_PIXEL(im, 240, 180 - 45, kBlack);
}

TEST_F(CameraRender, CamerasDrawInDepthOrderAndClearOnlyWhenAsked) {
  // The main camera (depth 0) sees layer 0 only; an overlay camera (depth 1) sees layer 1.
  camera->culling_mask = 1u << 0;
  camera->clear_color = {0, 0, 1, 1};
  GameObject* ov = world.create("overlay camera");
  ov->transform.local_position = {0, 0, -10};
  auto* overlay = ov->add<Camera>();
  overlay->depth = 1;
  overlay->clear = false;
  overlay->culling_mask = 1u << 1;
  add_sprite(solid_texture(40, 40, kRed), {0, 0, 0});
  auto* top = add_sprite(solid_texture(10, 10, kGreen), {0, 0, 5});  // farther, but drawn later
  top->game_object().layer = 1;
  Image im = frame();
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_PIXEL(im, 100, 100, kGreen);
  EXPECT_PIXEL(im, 85, 85, kRed);
  EXPECT_PIXEL(im, 5, 5, kBlue);

  // Swap the depths: the overlay renders first and the main camera clears it away.
  overlay->depth = -1;
  im = frame();
  EXPECT_PIXEL(im, 100, 100, kRed);
}

TEST_F(CameraRender, RenderTextureReadBackMatchesWhatWasDrawn) {
  // A 64 x 32 target at orthographic size 1: 16 px per unit.
  GameObject* go = world.create("photo camera");
  go->transform.local_position = {0, 0, -10};
  auto* photo = go->add<Camera>();
  photo->target = RenderTexture::create(64, 32);
  photo->clear_color = {0, 0, 1, 1};
  go->set_active(false);  // like the photo camera: only switched on to take the picture
  auto tex = solid_texture(8, 8, kRed);
  fill(*tex, {0, 0, 4, 4}, kGreen);  // top-left quarter green
  add_sprite(tex, {0, 0, 0}, 16);    // 8 x 8 px in the target, centred at (32, 16)

  go->set_active(true);
  photo->render();
  go->set_active(false);
  Image im;
  ASSERT_TRUE(photo->target->read_pixels(im));
  ASSERT_EQ(im.width, 64);
  ASSERT_EQ(im.height, 32);
  EXPECT_PIXEL(im, 30, 14, kGreen);
  EXPECT_PIXEL(im, 34, 18, kRed);
  EXPECT_PIXEL(im, 34, 14, kRed);
  EXPECT_PIXEL(im, 2, 2, kBlue);
  EXPECT_PIXEL(im, 61, 29, kBlue);

  // The active-target copy into a texture gives the same pixels, the texture dirty for upload.
  RenderTexture::set_active(photo->target);
  auto copy = Texture::create(64, 32);
  copy->clear_dirty();
  ASSERT_TRUE(read_active_target(*copy, {0, 0, 64, 32}));
  RenderTexture::set_active(nullptr);
  EXPECT_EQ(copy->pixels().rgba, im.rgba);
  EXPECT_EQ(copy->dirty_rect().w, 64);

  // The screen saw none of that: its camera still shows the sprite on black at 100 px per unit.
  const Image screen = frame();
  EXPECT_PIXEL(screen, 110, 110, kRed);
  EXPECT_PIXEL(screen, 90, 90, kGreen);
  EXPECT_PIXEL(screen, 10, 10, kBlack);
  EXPECT_EQ(renderer->stats().cameras, 1) << "the inactive photo camera is not rendered every frame";
}

// A picture over an opaque background is opaque, however its edges blend: the read-back says so
// (the software blitters round a blend's alpha down to 254). Over a transparent one it is not.
TEST_F(CameraRender, ReadBackOverAnOpaqueClearIsOpaqueEverywhere) {
  GameObject* go = world.create("photo camera");
  go->transform.local_position = {0, 0, -10};
  auto* photo = go->add<Camera>();
  photo->target = RenderTexture::create(100, 100);
  Image soft = Image::make(80, 80);  // every alpha from 0 up, red
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      uint8_t* p = soft.at(x, y);
      p[0] = 255;
      p[3] = static_cast<uint8_t>((x * 80 + y) * 255 / 6399);
    }
  add_sprite(Texture::from_image(std::move(soft)), {0, 0, 0}, 50);  // 80 x 80 px: a blit
  for (const float clear_alpha : {1.f, 0.f}) {
    SCOPED_TRACE(clear_alpha);
    photo->clear_color = {0, 0, 1, clear_alpha};
    photo->render();
    Image im;
    ASSERT_TRUE(photo->target->read_pixels(im));
    int translucent = 0;
    for (size_t i = 3; i < im.rgba.size(); i += 4) translucent += im.rgba[i] != 255;
    if (clear_alpha == 1)
      EXPECT_EQ(translucent, 0);
    else
      EXPECT_GT(translucent, 5000);
    EXPECT_TRUE(near_rgba(pixel(im, 95, 5), {0, 0, 255, clear_alpha == 1 ? 255 : 0}, 0)) << str(pixel(im, 95, 5));
  }
}

TEST_F(CameraRender, CopyFromTheScreenAndClippedCopies) {
  add_sprite(solid_texture(20, 20, kGreen), {0, 0, 0});  // screen 90..110
  frame();
  auto dst = Texture::create(30, 30);
  RenderTexture::set_active(nullptr);
  ASSERT_TRUE(read_active_target(*dst, {85, 85, 30, 30}, 0, 0));
  EXPECT_EQ(pixel(dst->pixels(), 10, 10), kGreen);
  EXPECT_EQ(pixel(dst->pixels(), 2, 2), kBlack);
  // A source starting left of the screen: what exists lands shifted right, the rest is untouched.
  fill(*dst, {0, 0, 30, 30}, kBlue);
  ASSERT_TRUE(read_active_target(*dst, {-5, 0, 10, 10}, 0, 0));
  EXPECT_EQ(pixel(dst->pixels(), 2, 2), kBlue);
  EXPECT_EQ(pixel(dst->pixels(), 7, 2), kBlack);
  EXPECT_EQ(pixel(dst->pixels(), 12, 2), kBlue);
  EXPECT_FALSE(read_active_target(*dst, {0, 0, 10, 10}, 40, 40)) << "lands outside the texture";
}

TEST_F(CameraRender, RenderedScreenshotIsAPngOfTheFrame) {
  add_sprite(solid_texture(10, 10, kRed), {0.5f, 0.5f, 0});
  const Image im = frame();
  const std::string path = ::testing::TempDir() + "render_screenshot.png";
  ASSERT_TRUE(renderer->screenshot(path));
  std::optional<Image> back = png_load_file(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 200);
  EXPECT_EQ(back->rgba, im.rgba);
  EXPECT_PIXEL(*back, 150, 50, kRed);
}

}  // namespace
}  // namespace eng::test
