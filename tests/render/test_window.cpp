// The window: headless creation and Screen, resizing, event listeners and quit, GPU copies that
// survive a renderer being replaced or its device being lost, and the same test scene in a real
// window (under Xvfb) and headless, compared pixel by pixel.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/png.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

// Screen is checked straight after create and resize, with no frame run yet, while the renderer's
// frame size is checked only after a frame has been drawn at the new size.
TEST(HeadlessWindow, SetsScreenAndFollowsResizes) {
  auto win = Window::create({.width = 300, .height = 500, .headless = true});
  ASSERT_TRUE(win);
  EXPECT_TRUE(win->headless());
  EXPECT_EQ(Screen::width(), 300);
  EXPECT_EQ(Screen::height(), 500);
  World world;
  auto r = Renderer::create(*win, {}, &world);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->software());
  ASSERT_TRUE(win->resize(480, 270));
  EXPECT_EQ(Screen::width(), 480);
  EXPECT_EQ(Screen::height(), 270);
  world.run_frame(1.f / 60.f);
  EXPECT_EQ(r->frame_width(), 480);
  EXPECT_EQ(r->frame_height(), 270);
  Image im;
  ASSERT_TRUE(r->read_screen(im));
  EXPECT_EQ(im.width, 480);
  // Event positions in points turn into screen pixels with the origin at the bottom-left.
  const Vec2 s = win->to_screen(10, 20);
  EXPECT_FLOAT_EQ(s.x, 10);
  // The y axis is flipped against the window height: 270 - 20 = 250. x passes through unchanged.
  EXPECT_FLOAT_EQ(s.y, 250);
}

// Both listeners hear the same events until one is removed by the id it got when it was added.
// SDL_QUIT must still reach the remaining listener, even though it is also what makes pump return
// false.
TEST(HeadlessWindow, PumpFeedsListenersAndReportsQuit) {
  auto win = Window::create({.width = 64, .height = 64, .headless = true});
  ASSERT_TRUE(win);
  std::vector<Uint32> seen_a, seen_b;
  const int a = win->add_event_listener([&](const SDL_Event& e) { seen_a.push_back(e.type); });
  win->add_event_listener([&](const SDL_Event& e) { seen_b.push_back(e.type); });
  // The first pump drains whatever is already queued, such as events from opening the window. The
  // lists are then cleared so that the counts below start from nothing.
  EXPECT_TRUE(win->pump());
  seen_a.clear();
  seen_b.clear();
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&user), 1);
  EXPECT_TRUE(win->pump());
  EXPECT_EQ(std::count(seen_a.begin(), seen_a.end(), SDL_USEREVENT), 1);
  EXPECT_EQ(std::count(seen_b.begin(), seen_b.end(), SDL_USEREVENT), 1);
  win->remove_event_listener(a);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_FALSE(win->pump());
  EXPECT_TRUE(win->quit_requested());
  EXPECT_EQ(std::count(seen_a.begin(), seen_a.end(), SDL_QUIT), 0) << "removed listener";
  EXPECT_EQ(std::count(seen_b.begin(), seen_b.end(), SDL_QUIT), 1);
}

// The texture is made outside the loop and so outlives both rounds, while each round's renderer,
// window and world are destroyed at the end of the loop body. The second renderer must therefore
// upload the pixels again, giving one upload in each round.
TEST(HeadlessWindow, TexturesOutliveTheirRendererAndUploadToTheNext) {
  auto tex = solid_texture(10, 10, kRed);
  for (int round = 0; round < 2; ++round) {
    World world;
    auto win = Window::create({.width = 50, .height = 50, .headless = true});
    ASSERT_TRUE(win);
    auto r = Renderer::create(*win, {.smooth = false}, &world);
    ASSERT_TRUE(r);
    GameObject* cam = world.create("cam");
    cam->transform.local_position = {0, 0, -10};
    cam->add<Camera>();
    auto* sr = world.create("s")->add<SpriteRenderer>();
    sr->sprite = Sprite::from_texture(tex, 25);
    world.run_frame(1.f / 60.f);
    EXPECT_NE(tex->gpu, nullptr);
    Image im;
    ASSERT_TRUE(r->read_screen(im));
    EXPECT_PIXEL(im, 25, 25, kRed) << "round " << round;
    EXPECT_EQ(r->stats().uploads, 1) << "round " << round;
  }
  EXPECT_EQ(tex->gpu, nullptr) << "the renderer took its GPU copy with it";
}

// A device reset must drop the GPU handles of textures and render targets during pump, and later
// use must make them again from what the CPU side holds. The window, world and renderer all stay
// alive throughout.
TEST(HeadlessWindow, LostRenderDeviceMakesEveryGpuCopyAgain) {
  auto win = Window::create({.width = 50, .height = 50, .headless = true});
  ASSERT_TRUE(win);
  World world;
  auto r = Renderer::create(*win, {.smooth = false}, &world);
  ASSERT_TRUE(r);
  GameObject* cam = world.create("cam");
  cam->transform.local_position = {0, 0, -10};
  cam->add<Camera>();
  auto tex = solid_texture(10, 10, kRed);
  world.create("s")->add<SpriteRenderer>()->sprite = Sprite::from_texture(tex, 25);
  auto target = RenderTexture::create(8, 8);
  world.run_frame(1.f / 60.f);
  Image shot;
  ASSERT_TRUE(target->read_pixels(shot));  // the target has its GPU copy too
  // The upload count covers the latest frame alone. This second frame changes nothing and reports
  // 0, so the 1 expected after the reset can come only from the reset and the painting.
  world.run_frame(1.f / 60.f);
  EXPECT_EQ(r->stats().uploads, 0);

  // Painting since the last upload must survive: the CPU pixels are what is sent again.
  fill(*tex, {0, 0, 10, 5}, kGreen);
  // The dirty rectangle covers 10 x 5 = 50 of the 100 pixels. Had the old GPU copy been kept,
  // sending those 50 would have been enough, so the count of 100 below tells a full upload from a
  // partial one.
  tex->mark_dirty({0, 0, 10, 5});
  log_set_echo(false);
  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  ASSERT_EQ(SDL_PushEvent(&reset), 1);
  win->pump();
  log_set_echo(true);
  // The handles must already be null when pump returns, before another frame runs.
  EXPECT_EQ(tex->gpu, nullptr);
  EXPECT_EQ(target->gpu, nullptr);
  world.run_frame(1.f / 60.f);
  EXPECT_EQ(r->stats().uploads, 1);
  EXPECT_EQ(r->stats().uploaded_pixels, 100) << "the whole texture, not only its dirty rectangle";
  Image im;
  ASSERT_TRUE(r->read_screen(im));
  // Texture rows 0 to 4 were painted green and show at y 22. Rows 5 to 9 kept their red and show
  // at y 27. The point (5, 5) lies outside the sprite.
  EXPECT_PIXEL(im, 25, 22, kGreen);
  EXPECT_PIXEL(im, 25, 27, kRed);
  EXPECT_PIXEL(im, 5, 5, kBlack);
  // Reading a target whose copy was dropped must succeed again, at its own size of 8.
  ASSERT_TRUE(target->read_pixels(shot));
  EXPECT_EQ(shot.width, 8);
}

// ---- real window against headless ----------------------------------------------------------

// A small scene with everything the game leans on: rotation, non-uniform scale, tint with alpha,
// nine-slice, sorting, smooth colour areas and sharp edges.
void build_test_scene(World& world) {
  GameObject* cam = world.create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform.local_position = {0, 0, -10};
  cam->add<Camera>()->clear_color = Color::hex(0xFFE4F0);

  Image grad = Image::make(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = grad.at(x, y);
      // The largest value is 63 * 4 = 252, so neither ramp wraps around in a byte.
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = 200;
      p[3] = 255;
    }
  auto gradient = Texture::from_image(std::move(grad));
  auto panel = solid_texture(30, 30, {255, 255, 255, 255});
  // The purple bands fill rows 0 to 3 and 26 to 29 and leave 22 white rows between them. Both lie
  // inside the 8 texel border set below, so slicing must not stretch their thickness with the
  // panel.
  fill(*panel, {0, 0, 30, 4}, {120, 60, 160, 255});
  fill(*panel, {0, 26, 30, 4}, {120, 60, 160, 255});

  // Makes one sprite object and returns its renderer so the caller can adjust it. The z values 2,
  // 1 and 0 set how far the sprites stand from the camera at z -10, which gives the overlapping
  // ones a definite order.
  auto add = [&](TexturePtr t, Vec3 pos, float ppu) {
    auto* sr = world.create("s")->add<SpriteRenderer>();
    sr->transform().local_position = pos;
    sr->sprite = Sprite::from_texture(std::move(t), ppu);
    return sr;
  };
  auto* back = add(panel, {0, -0.3f, 2}, 100);
  for (float& b : back->sprite->border) b = 8;
  back->draw_mode = SpriteRenderer::DrawMode::Sliced;
  // Unsliced, the panel would be 30 / 100 = 0.3 units on each side. At 1.1 x 0.8 the 14 texels
  // between the borders have to stretch in both directions.
  back->size = {1.1f, 0.8f};
  auto* big = add(gradient, {0, 0.35f, 1}, 64);
  big->transform().local_rotation = Quat::about_z_degrees(20);
  big->transform().local_scale = {0.9f, 0.6f, 1};
  auto* tinted = add(solid_texture(16, 16, kWhite), {-0.3f, -0.3f, 0}, 40);
  tinted->color = {1, 0.4f, 0.6f, 0.8f};
  auto* child = add(solid_texture(8, 24, {40, 160, 90, 255}), {0.4f, 0, 0}, 80);
  child->transform().set_parent(&tinted->transform(), false);
  // Set after parenting, so the angle is relative to the tinted sprite.
  child->transform().local_rotation = Quat::about_z_degrees(-35);
}

struct Compare {
  double mean_abs = 0;     // per channel, 0..255
  double far_share = 0;    // pixels with some channel off by more than 48
};

// Compares the three colour channels and ignores alpha. The loops follow the size of a, so b must
// be at least as large, and a must not be empty because its pixel count divides both results. For
// a single pixel with differences 60, 0 and 0, mean_abs is 20 and far_share is 1: a pixel counts
// once however many of its channels are far off.
Compare compare(const Image& a, const Image& b) {
  Compare c;
  long long sum = 0, far = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      int worst = 0;
      for (int i = 0; i < 3; ++i) {
        const int d = std::abs(a.at(x, y)[i] - b.at(x, y)[i]);
        sum += d;
        worst = std::max(worst, d);
      }
      if (worst > 48) ++far;
    }
  const double n = static_cast<double>(a.width) * a.height;
  c.mean_abs = static_cast<double>(sum) / (n * 3);
  c.far_share = static_cast<double>(far) / n;
  return c;
}

// Draws the scene with a renderer and world that live only for this call; the picture and the
// backend name are handed out by value. Failures use EXPECT because ASSERT needs a function
// returning void, so a failed creation is recorded and an empty image comes back.
Image render_scene(Window& win, std::string* backend = nullptr) {
  World world;
  auto r = Renderer::create(win, {}, &world);
  EXPECT_TRUE(r);
  if (!r) return {};
  if (backend) *backend = r->backend();
  build_test_scene(world);
  world.run_frame(1.f / 60.f);
  world.run_frame(1.f / 60.f);
  Image im;
  EXPECT_TRUE(r->read_screen(im));
  return im;
}

TEST(RealWindow, SameSceneMatchesHeadless) {
  // With this variable set, a missing display or window fails the test instead of skipping it, so
  // a run that is meant to have a display cannot pass by quietly doing nothing.
  const bool must_run = std::getenv("NAIL_EXPECT_DISPLAY") != nullptr;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (must_run) FAIL() << "NAIL_EXPECT_DISPLAY is set but no display is reachable";
    GTEST_SKIP() << "no display; the ctest render_real_window_matches_headless runs this in a real window";
  }
  Image real, headless;
  std::string backend;
  {
    // Each window lives in its own block, so the real one is closed before the headless one opens.
    // Only the pictures and the backend name outlast the blocks.
    auto win = Window::create({.width = 240, .height = 360, .title = "render test", .resizable = false});
    if (!win) {
      if (must_run) FAIL() << "no real window";
      GTEST_SKIP() << "the display gives no window";
    }
    // On the offscreen driver this would compare one headless picture with another and prove
    // nothing.
    ASSERT_NE(win->driver(), "offscreen") << "SDL_VIDEODRIVER points at the offscreen driver";
    real = render_scene(*win, &backend);
  }
  {
    auto win = Window::create({.width = 240, .height = 360, .headless = true});
    ASSERT_TRUE(win);
    headless = render_scene(*win);
  }
  // The sizes must agree before compare runs, since it indexes both pictures by the size of the
  // first.
  ASSERT_EQ(real.width, headless.width);
  ASSERT_EQ(real.height, headless.height);
  const std::string dir = ::testing::TempDir();
  // Saved before the limits are checked, so both pictures are there to look at when the comparison
  // fails.
  png_save_file(dir + "scene_real_window.png", real);
  png_save_file(dir + "scene_headless.png", headless);
  const Compare c = compare(real, headless);
  RecordProperty("mean_abs_diff", std::to_string(c.mean_abs));
  RecordProperty("far_pixel_share", std::to_string(c.far_share));
  std::printf("real window (%s on %s) vs headless: mean |diff| %.3f per channel, %.3f%% of pixels off by > 48\n",
              backend.c_str(), std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default", c.mean_abs,
              100 * c.far_share);
  EXPECT_LT(c.mean_abs, 2.0);
  // At 240 x 360 there are 86400 pixels, so fewer than 1728 may be far off.
  EXPECT_LT(c.far_share, 0.02);
  // The comparison has teeth: a picture of the scene shifted by 3 px fails it.
  Image shifted = headless;
  // Reads from the untouched headless picture and writes into the copy, so no shifted pixel is
  // read back. The three leftmost columns keep their original content.
  for (int y = 0; y < shifted.height; ++y)
    for (int x = shifted.width - 1; x >= 3; --x) std::copy_n(headless.at(x - 3, y), 4, shifted.at(x, y));
  const Compare off = compare(shifted, headless);
  // Breaking either limit is enough, because the real comparison also fails when just one is
  // broken.
  EXPECT_TRUE(off.mean_abs >= 2.0 || off.far_share >= 0.02) << "the tolerance is too loose to notice a 3 px shift";
}

TEST(RealWindow, SmoothFilteringLeavesNoDarkFringe) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (std::getenv("NAIL_EXPECT_DISPLAY")) FAIL() << "NAIL_EXPECT_DISPLAY is set but no display is reachable";
    GTEST_SKIP() << "no display";
  }
  // A white 4 x 4 block inside clear black texels, magnified 10 times over a white background:
  // a linear filter that mixes in the black shows a grey ring around the block.
  auto darkest_edge = [](bool bleed) {
    auto win = Window::create({.width = 100, .height = 100, .resizable = false});
    if (!win) return -1;
    World world;
    auto r = Renderer::create(*win, {.bleed_edges = bleed}, &world);
    if (!r || r->software()) return -1;
    GameObject* cam = world.create("cam");
    cam->transform.local_position = {0, 0, -10};
    cam->add<Camera>()->clear_color = Color::white();
    Image im = Image::make(8, 8);
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < 6; ++x) std::fill_n(im.at(x, y), 4, uint8_t{255});
    auto* sr = world.create("s")->add<SpriteRenderer>();
    sr->sprite = Sprite::from_texture(Texture::from_image(std::move(im)), 5);  // 8 texels: 80 px
    world.run_frame(1.f / 60.f);
    Image shot;
    if (!r->read_screen(shot)) return -1;
    int darkest = 255;
    // Background and block are both white, so anything below 255 comes from the filtered edge. The
    // scan takes in the alpha bytes too, so these must read back as opaque.
    for (const uint8_t v : shot.rgba) darkest = std::min<int>(darkest, v);
    return darkest;
  };
  const int without = darkest_edge(false);
  const int with = darkest_edge(true);
  if (without < 0 || with < 0) {
    if (std::getenv("NAIL_EXPECT_DISPLAY")) FAIL() << "no GPU renderer on this display";
    GTEST_SKIP() << "no GPU renderer on this display";
  }
  // Halfway between an opaque white texel and a clear black one, the filter gives colour 0.5 and
  // alpha 0.5. Blended over white that is 0.5 * 0.5 + 0.5 = 0.75, about 191, which is under 200.
  // With white colour in the clear texel the sum is 0.5 + 0.5 = 1, and no ring appears.
  EXPECT_LT(without, 200) << "the fringe this guards against did not show: the check has no teeth here";
  EXPECT_GE(with, 250);
}

TEST(RealWindow, TrimmedSpritesDrawTheSamePictureOverFewerPixels) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (std::getenv("NAIL_EXPECT_DISPLAY")) FAIL() << "NAIL_EXPECT_DISPLAY is set but no display is reachable";
    GTEST_SKIP() << "no display";
  }
  // A picture whose visible part (a gradient block off centre, soft-edged) fills a corner of its
  // texture, drawn turned, stretched, mirrored and half transparent over a coloured background,
  // with and without trimming. Trimming keeps one texel of clear margin: what linear filtering
  // reaches from the visible texels.
  struct Shot {
    Image im;
    int64_t drawn = 0;
  };
  // Draws the same scene in a fresh window with trimming on or off. Gives nullopt when there is no
  // window, no GPU renderer or no readable picture.
  auto draw = [](bool trim) -> std::optional<Shot> {
    auto win = Window::create({.width = 160, .height = 160, .resizable = false});
    if (!win) return std::nullopt;
    World world;
    auto r = Renderer::create(*win, {.trim = trim}, &world);
    if (!r || r->software()) return std::nullopt;
    GameObject* cam = world.create("cam");
    cam->transform.local_position = {0, 0, -10};
    cam->add<Camera>()->clear_color = Color{0.2f, 0.5f, 0.7f, 1};
    Image im = Image::make(32, 32);
    // The visible block is 11 x 12 = 132 of the 1024 texels. With the one texel margin it becomes
    // 13 x 14 = 182, about 18 percent, which leaves ample room for the check below that trimming
    // at least halves the pixels drawn.
    for (int y = 5; y < 17; ++y)
      for (int x = 18; x < 29; ++x) {
        uint8_t* p = im.at(x, y);
        // Red climbs to 20 * 10 = 200 and green falls to 255 - 20 * 11 = 35, so neither wraps. The
        // differing ramps make a shifted, turned or mirrored picture show up in the comparison.
        p[0] = static_cast<uint8_t>(20 * (x - 18));
        p[1] = static_cast<uint8_t>(255 - 20 * (y - 5));
        p[2] = 90;
        p[3] = static_cast<uint8_t>(x == 18 || y == 16 ? 120 : 255);
      }
    auto tex = Texture::from_image(std::move(im));
    const struct {
      float turn, sx, sy, x, y;
      uint8_t alpha;
    } cases[] = {{0, 1, 1, -1.3f, 1.1f, 255}, {33, 2.5f, 1.5f, 0.2f, -0.4f, 255}, {-71, -1.7f, 2.2f, 1.4f, 0.9f, 140}};
    // The three sprites share one texture: the first is plain, the second turned and stretched,
    // and the third turned, mirrored by its negative x scale and drawn at alpha 140 / 255, about
    // 0.55.
    for (const auto& c : cases) {
      auto* sr = world.create("s")->add<SpriteRenderer>();
      sr->sprite = Sprite::from_texture(tex, 16);
      sr->color = Color{1, 1, 1, c.alpha / 255.f};
      sr->transform().local_position = {c.x, c.y, 0};
      sr->transform().local_rotation = Quat::about_z_degrees(c.turn);
      sr->transform().local_scale = {c.sx, c.sy, 1};
    }
    world.run_frame(1.f / 60.f);
    Shot s;
    s.drawn = r->stats().pixels_drawn;
    if (!r->read_screen(s.im)) return std::nullopt;
    return s;
  };
  const auto whole = draw(false), trimmed = draw(true);
  if (!whole || !trimmed) {
    if (std::getenv("NAIL_EXPECT_DISPLAY")) FAIL() << "no GPU renderer on this display";
    GTEST_SKIP() << "no GPU renderer on this display";
  }
  // The loop below indexes both pictures by the length of the first, so the lengths must match.
  ASSERT_EQ(whole->im.rgba.size(), trimmed->im.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < whole->im.rgba.size(); ++i)
    worst = std::max(worst, std::abs(whole->im.rgba[i] - trimmed->im.rgba[i]));
  // This is the worst single byte, not an average, so one misplaced edge pixel is enough to fail.
  // A difference of 1 is let through as rounding.
  EXPECT_LE(worst, 1) << "trimming changed the picture";
  EXPECT_LT(trimmed->drawn * 2, whole->drawn) << "trimming drew as many pixels: " << trimmed->drawn << " vs " << whole->drawn;
}

}  // namespace
}  // namespace eng::test
