// Sprite rendering on the headless software renderer: placement through parent chains, tint,
// nine-slice, sorting, culling, and dirty-rectangle uploads, checked on read-back pixels.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/edge_bleed.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

using SpriteRender = HeadlessScene;

TEST_F(SpriteRender, SpriteAtOriginLightsTheCentreOnly) {
  add_sprite(solid_texture(10, 10, kWhite), {0, 0, 0});  // 10 px square at the centre
  const Image im = frame();
  ASSERT_EQ(im.width, 200);
  ASSERT_EQ(im.height, 200);
  EXPECT_PIXEL(im, 100, 100, kWhite);
  EXPECT_PIXEL(im, 96, 96, kWhite);
  EXPECT_PIXEL(im, 103, 103, kWhite);
  EXPECT_PIXEL(im, 100, 108, kBlack);
  EXPECT_PIXEL(im, 108, 100, kBlack);
  EXPECT_PIXEL(im, 0, 0, kBlack);
  EXPECT_EQ(renderer->stats().sprites, 1);
}

TEST_F(SpriteRender, PivotSitsOnTheOrigin) {
  auto* sr = add_sprite(solid_texture(20, 10, kWhite), {0, 0, 0});
  sr->sprite->pivot = {0, 0};  // bottom-left corner on the origin: the sprite lies up and right
  const Image im = frame();
  EXPECT_PIXEL(im, 110, 95, kWhite);
  EXPECT_PIXEL(im, 90, 95, kBlack);
  EXPECT_PIXEL(im, 110, 105, kBlack);
}

TEST_F(SpriteRender, ChildOfRotatedScaledParentLandsWhereTheMatrixSays) {
  // grandparent moves, parent turns +90 degrees (counter-clockwise) and stretches its x by 2.
  GameObject* grand = world.create("grand");
  grand->transform.local_position = {0.1f, 0.1f, 0};
  GameObject* parent = world.create("parent", grand);
  parent->transform.local_position = {0.1f, 0, 0};
  parent->transform.local_rotation = Quat::about_z_degrees(90);
  parent->transform.local_scale = {2, 1, 1};
  // A 20 x 4 px bar at 100 ppu: 0.2 x 0.04 local units, 0.25 along the parent's x.
  auto* child = add_sprite(solid_texture(20, 4, kWhite), {0.25f, 0, 0}, 100, parent);
  // Child origin: (0.2, 0.1) + R90 * (2 * 0.25, 0) = (0.2, 0.6). Its x axis maps to world +y with
  // length 2, so the bar stands upright, 0.4 tall and 0.04 wide.
  const Vec3 o = child->transform().position();
  EXPECT_NEAR(o.x, 0.2f, 1e-5f);
  EXPECT_NEAR(o.y, 0.6f, 1e-5f);
  const Image im = frame();
  // Screen column 100 + 100 x, row 100 - 100 y.
  EXPECT_PIXEL(im, 120, 40, kWhite);
  EXPECT_PIXEL(im, 120, 23, kWhite);  // near the top end (0.8)
  EXPECT_PIXEL(im, 120, 57, kWhite);  // near the bottom end (0.4)
  EXPECT_PIXEL(im, 120, 17, kBlack);  // beyond the ends
  EXPECT_PIXEL(im, 120, 63, kBlack);
  EXPECT_PIXEL(im, 125, 40, kBlack);  // only 4 px wide
  EXPECT_PIXEL(im, 130, 40, kBlack);  // an unrotated bar would lie across here
  EXPECT_PIXEL(im, 120, 140, kBlack);  // a clockwise turn would put it at y = -0.4
}

TEST_F(SpriteRender, TintMultipliesTextureColour) {
  struct Case {
    Color tint;
    Rgba want;
  } cases[] = {
      {Color::white(), {200, 100, 50, 255}},
      {{0.5f, 1.f, 0.5f, 1.f}, {100, 100, 25, 255}},
      {{1.f, 0.f, 1.f, 1.f}, {200, 0, 50, 255}},
      {{1.f, 1.f, 1.f, 0.5f}, {100, 50, 25, 255}},  // half alpha over the black clear colour
  };
  auto* sr = add_sprite(solid_texture(10, 10, {200, 100, 50, 255}), {0, 0, 0});
  for (const Case& c : cases) {
    sr->color = c.tint;
    const Image im = frame();
    EXPECT_PIXEL(im, 100, 100, c.want) << "tint " << c.tint.r << "," << c.tint.g << "," << c.tint.b << "," << c.tint.a;
  }
}

TEST_F(SpriteRender, TextureAlphaBlendsOverWhatIsBehind) {
  add_sprite(solid_texture(20, 20, kBlue), {0, 0, 1});
  add_sprite(solid_texture(10, 10, {255, 0, 0, 128}), {0, 0, 0});
  const Image im = frame();
  EXPECT_PIXEL(im, 100, 100, (Rgba{128, 0, 127, 255}));
  EXPECT_PIXEL(im, 92, 92, kBlue);
}

TEST_F(SpriteRender, NineSliceKeepsItsCornersAndStretchesTheRest) {
  // 30 x 30 texture: 10 px red corners, green edges, blue centre; borders of 10 px on every side.
  auto tex = solid_texture(30, 30, kGreen);
  for (RectI r : {RectI{0, 0, 10, 10}, RectI{20, 0, 10, 10}, RectI{0, 20, 10, 10}, RectI{20, 20, 10, 10}})
    fill(*tex, r, kRed);
  fill(*tex, {10, 10, 10, 10}, kBlue);
  auto* sr = add_sprite(tex, {0, 0, 0});
  sr->sprite->border[0] = sr->sprite->border[1] = sr->sprite->border[2] = sr->sprite->border[3] = 10;
  sr->draw_mode = SpriteRenderer::DrawMode::Sliced;
  sr->size = {1.0f, 0.6f};  // 100 x 60 px: x 50..150, rows 70..130
  Image im = frame();
  // Corners stay 10 x 10 px.
  EXPECT_PIXEL(im, 55, 75, kRed);
  EXPECT_PIXEL(im, 144, 75, kRed);
  EXPECT_PIXEL(im, 55, 124, kRed);
  EXPECT_PIXEL(im, 144, 124, kRed);
  // Just past a corner is edge, not a stretched corner (a plain stretch makes corners 33 x 20).
  EXPECT_PIXEL(im, 64, 75, kGreen);
  EXPECT_PIXEL(im, 55, 84, kGreen);
  EXPECT_PIXEL(im, 100, 75, kGreen);
  EXPECT_PIXEL(im, 55, 100, kGreen);
  EXPECT_PIXEL(im, 100, 100, kBlue);
  EXPECT_PIXEL(im, 138, 118, kBlue);
  EXPECT_PIXEL(im, 45, 100, kBlack);
  EXPECT_PIXEL(im, 100, 135, kBlack);

  // Sized stretches the whole picture: the corner grows with it.
  sr->draw_mode = SpriteRenderer::DrawMode::Sized;
  im = frame();
  EXPECT_PIXEL(im, 64, 75, kRed);
  EXPECT_PIXEL(im, 100, 100, kBlue);
}

TEST_F(SpriteRender, NineSliceSmallerThanItsBordersStaysInsideItsSize) {
  auto tex = solid_texture(30, 30, kRed);
  auto* sr = add_sprite(tex, {0, 0, 0});
  for (float& b : sr->sprite->border) b = 10;
  sr->draw_mode = SpriteRenderer::DrawMode::Sliced;
  sr->size = {0.1f, 0.1f};  // borders alone would be 20 px across
  const Image im = frame();
  EXPECT_PIXEL(im, 100, 100, kRed);
  EXPECT_PIXEL(im, 96, 96, kRed);
  EXPECT_PIXEL(im, 108, 100, kBlack);
  EXPECT_PIXEL(im, 100, 92, kBlack);
}

TEST_F(SpriteRender, FlipMirrorsAboutThePivot) {
  auto tex = solid_texture(20, 20, kRed);
  fill(*tex, {0, 0, 10, 20}, kGreen);  // left half green
  auto* sr = add_sprite(tex, {0, 0, 0});
  Image im = frame();
  EXPECT_PIXEL(im, 95, 100, kGreen);
  EXPECT_PIXEL(im, 105, 100, kRed);
  sr->flip_x = true;
  im = frame();
  EXPECT_PIXEL(im, 95, 100, kRed);
  EXPECT_PIXEL(im, 105, 100, kGreen);
}

TEST_F(SpriteRender, SortingLayerThenOrderThenNearerZOnTop) {
  struct Side {
    int layer, order;
    float z;
  };
  struct Case {
    const char* what;
    Side red, green;  // red is created first
    Rgba on_top;
  } cases[] = {
      {"nearer z wins", {0, 0, 0}, {0, 0, -1}, kGreen},
      {"nearer z wins whatever the creation order", {0, 0, -1}, {0, 0, 0}, kRed},
      {"order beats z", {0, 1, 0}, {0, 0, -5}, kRed},
      {"sorting layer beats order", {1, 0, 0}, {0, 10, -5}, kRed},
      {"same key: created later draws later", {0, 0, 0}, {0, 0, 0}, kGreen},
  };
  for (const Case& c : cases) {
    World w;
    auto win = Window::create({.width = 40, .height = 40, .headless = true});
    ASSERT_TRUE(win);
    auto r = Renderer::create(*win, {.smooth = false}, &w);
    ASSERT_TRUE(r);
    GameObject* cam = w.create("cam");
    cam->transform.local_position = {0, 0, -10};
    cam->add<Camera>();
    auto put = [&](Side s, Rgba col) {
      GameObject* go = w.create("s");
      go->transform.local_position = {0, 0, s.z};
      auto* sr = go->add<SpriteRenderer>();
      sr->sprite = Sprite::from_texture(solid_texture(8, 8, col), 20);
      sr->sorting_layer = s.layer;
      sr->order = s.order;
    };
    put(c.red, kRed);
    put(c.green, kGreen);
    w.run_frame(1.f / 60.f);
    Image im;
    ASSERT_TRUE(r->read_screen(im));
    EXPECT_PIXEL(im, 20, 20, c.on_top) << c.what;
  }
}

TEST_F(SpriteRender, HiddenThingsAreNotDrawn) {
  struct Case {
    const char* what;
    void (*hide)(GameObject& go, SpriteRenderer& sr, Camera& cam);
  } cases[] = {
      {"renderer disabled", [](GameObject&, SpriteRenderer& sr, Camera&) { sr.set_enabled(false); }},
      {"object inactive", [](GameObject& go, SpriteRenderer&, Camera&) { go.set_active(false); }},
      {"parent inactive", [](GameObject& go, SpriteRenderer&, Camera&) { go.parent()->set_active(false); }},
      {"layer culled", [](GameObject& go, SpriteRenderer&, Camera& cam) {
         go.layer = 5;
         cam.culling_mask = ~(1u << 5);
       }},
      {"behind the camera", [](GameObject& go, SpriteRenderer&, Camera&) { go.transform.local_position.z = -20; }},
      {"nearer than the near clip", [](GameObject& go, SpriteRenderer&, Camera&) { go.transform.local_position.z = -9.9f; }},
      {"no sprite", [](GameObject&, SpriteRenderer& sr, Camera&) { sr.sprite = nullptr; }},
  };
  for (const Case& c : cases) {
    GameObject* parent = world.create("parent");
    SpriteRenderer* sr = add_sprite(solid_texture(10, 10, kWhite), {0, 0, 0}, 100, parent);
    camera->culling_mask = 0xFFFFFFFF;
    EXPECT_PIXEL(frame(), 100, 100, kWhite) << c.what << ": visible before";
    c.hide(sr->game_object(), *sr, *camera);
    EXPECT_PIXEL(frame(), 100, 100, kBlack) << c.what;
    parent->destroy();
    world.run_frame(1.f / 60.f);
  }
}

TEST_F(SpriteRender, DirtySubRectangleUploadsOnlyThatRectangle) {
  auto tex = solid_texture(40, 40, kRed);
  add_sprite(tex, {0, 0, 0});  // texel (x, y) at screen (80 + x, 80 + y)
  Image im = frame();
  EXPECT_PIXEL(im, 85, 85, kRed);
  EXPECT_EQ(renderer->stats().uploaded_pixels, 40 * 40);

  fill(*tex, {0, 0, 10, 10}, kGreen);
  tex->mark_dirty({0, 0, 10, 10});
  fill(*tex, {30, 30, 10, 10}, kBlue);  // changed but not marked: must not reach the GPU yet
  im = frame();
  EXPECT_PIXEL(im, 85, 85, kGreen);
  EXPECT_PIXEL(im, 115, 115, kRed);
  EXPECT_PIXEL(im, 100, 100, kRed);
  EXPECT_EQ(renderer->stats().uploads, 1);
  EXPECT_EQ(renderer->stats().uploaded_pixels, 10 * 10);
  EXPECT_TRUE(tex->dirty_rect().empty());

  im = frame();
  EXPECT_EQ(renderer->stats().uploads, 0) << "a clean texture is not sent again";

  tex->mark_dirty();
  im = frame();
  EXPECT_PIXEL(im, 115, 115, kBlue);
  EXPECT_PIXEL(im, 85, 85, kGreen);
}

TEST_F(SpriteRender, TextureThatChangesSizeIsRecreated) {
  auto tex = solid_texture(10, 10, kRed);
  add_sprite(tex, {0, 0, 0});
  EXPECT_PIXEL(frame(), 100, 100, kRed);
  // Decoding a picture into an existing texture replaces its size (the gallery does this).
  Image bigger = Image::make(20, 20);
  for (size_t i = 0; i < bigger.rgba.size(); i += 4) bigger.rgba[i + 1] = bigger.rgba[i + 3] = 255;
  tex->pixels() = std::move(bigger);
  tex->mark_dirty();
  auto* sr = world.find_component<SpriteRenderer>();
  sr->sprite = Sprite::from_texture(tex, 100);
  const Image im = frame();
  EXPECT_PIXEL(im, 100, 100, kGreen);
  EXPECT_PIXEL(im, 92, 92, kGreen);
}

TEST_F(SpriteRender, PngDecodedIntoAPlaceholderTextureTakesItsSizeAndShows) {
  // The gallery's way: a 1 x 1 texture, then a stored photo decoded into it.
  auto tex = solid_texture(1, 1, kRed);
  const uint32_t handle = tex->handle();
  add_sprite(tex, {0, 0, 0}, 10);  // one texel, 10 px across
  EXPECT_PIXEL(frame(), 100, 100, kRed);

  auto photo = solid_texture(30, 20, kGreen);
  fill(*photo, {0, 0, 15, 20}, kBlue);  // left half blue
  const std::vector<uint8_t> png = photo->encode_png();
  ASSERT_FALSE(png.empty());
  std::string error;
  ASSERT_TRUE(tex->load_png(png, &error)) << error;
  EXPECT_EQ(tex->width(), 30);
  EXPECT_EQ(tex->height(), 20);
  EXPECT_EQ(tex->handle(), handle);
  EXPECT_EQ(Texture::find(handle), tex.get());
  EXPECT_EQ(tex->pixels().rgba, photo->pixels().rgba);
  world.find_component<SpriteRenderer>()->sprite = Sprite::from_texture(tex, 100);
  Image im = frame();
  EXPECT_PIXEL(im, 90, 100, kBlue);
  EXPECT_PIXEL(im, 110, 100, kGreen);
  EXPECT_PIXEL(im, 120, 100, kBlack);

  // Damaged bytes leave the texture showing what it showed.
  const std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  for (const auto* bad : {&cut, &junk}) {
    error.clear();
    const uint64_t version = tex->version();
    EXPECT_FALSE(tex->load_png(*bad, &error));
    EXPECT_EQ(error.rfind("png: ", 0), 0u) << error;
    EXPECT_EQ(tex->width(), 30);
    EXPECT_EQ(tex->pixels().rgba, photo->pixels().rgba);
    EXPECT_EQ(tex->version(), version) << "nothing to upload again";
  }
  im = frame();
  EXPECT_PIXEL(im, 90, 100, kBlue);
  EXPECT_TRUE(Texture::create(0, 0)->encode_png().empty());
}

// A gallery frame's way: each next photo of the same size is decoded over the last one, in the
// same pixel memory and GPU copy. Whether it is opaque comes from the file's format, and what the
// renderer knew of the picture before does not outlive it.
TEST_F(SpriteRender, APngLoadedOverATextureReusesItsMemoryAndItsGpuCopy) {
  add_sprite(solid_texture(60, 60, kRed), {0, 0, 1});  // behind, x 70..130
  auto tex = solid_texture(1, 1, kWhite);
  const uint32_t handle = tex->handle();
  auto* front = add_sprite(tex, {0, 0, 0}, 100);
  frame();
  auto png_of = [](int w, int h, Rgba left, Rgba right) {
    auto t = solid_texture(w, h, right);
    fill(*t, {0, 0, w / 2, h}, left);
    return t->encode_png();
  };
  const std::vector<uint8_t> first = png_of(30, 20, kBlue, kGreen), second = png_of(30, 20, kWhite, kBlue),
                             translucent = png_of(30, 20, {0, 0, 255, 0}, kGreen);
  std::string error;
  ASSERT_TRUE(tex->load_png_over(first, &error)) << error;
  EXPECT_EQ(tex->width(), 30);
  EXPECT_EQ(tex->handle(), handle);
  EXPECT_TRUE(tex->known_opaque()) << "written as RGB";
  front->sprite = Sprite::from_texture(tex, 100);
  Image im = frame();
  EXPECT_PIXEL(im, 90, 100, kBlue);
  EXPECT_PIXEL(im, 110, 100, kGreen);
  EXPECT_EQ(renderer->stats().pixels_blended, 0);

  struct Step {
    const char* what;
    const std::vector<uint8_t>* png;
    bool opaque;
    Rgba left;  // screen (90, 100)
    int64_t blended;
  } steps[] = {
      {"the next photo", &second, true, kWhite, 0},
      {"a picture with a transparent half", &translucent, false, kRed, 30 * 20},
      {"an opaque one again: no blending left over from the last", &first, true, kBlue, 0},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    const uint8_t* buffer = std::as_const(*tex).pixels().rgba.data();
    ASSERT_TRUE(tex->load_png_over(*st.png, &error)) << error;
    EXPECT_EQ(std::as_const(*tex).pixels().rgba.data(), buffer) << "decoded in the same memory";
    EXPECT_EQ(tex->known_opaque(), st.opaque);
    im = frame();
    EXPECT_EQ(renderer->stats().uploads, 1);
    EXPECT_EQ(renderer->stats().uploaded_pixels, 30 * 20) << "the copy updated, not made again";
    EXPECT_PIXEL(im, 90, 100, st.left);
    EXPECT_EQ(renderer->stats().pixels_blended, st.blended);
  }
  tex->pixels();  // writable access: whatever is written, it is no longer known
  EXPECT_FALSE(tex->known_opaque());

  // Damaged bytes: nothing of the old picture is left to pass for the new one.
  const std::vector<uint8_t> cut(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(second.size() / 2));
  ASSERT_TRUE(tex->load_png_over(first));
  const uint64_t version = tex->version();
  error.clear();
  EXPECT_FALSE(tex->load_png_over(cut, &error));
  EXPECT_EQ(error.rfind("png: ", 0), 0u) << error;
  EXPECT_EQ(tex->width(), 30);
  EXPECT_EQ(tex->height(), 20);
  EXPECT_EQ(Texture::find(handle), tex.get());
  EXPECT_FALSE(tex->known_opaque());
  EXPECT_GT(tex->version(), version);
  EXPECT_EQ(std::as_const(*tex).pixels().rgba, std::vector<uint8_t>(30 * 20 * 4, 0));
  im = frame();
  EXPECT_PIXEL(im, 90, 100, kRed) << "the texture shows nothing";

  // A picture of another size takes its size, as load_png does.
  ASSERT_TRUE(tex->load_png_over(png_of(10, 10, kGreen, kGreen)));
  EXPECT_EQ(tex->width(), 10);
  front->sprite = Sprite::from_texture(tex, 100);
  im = frame();
  EXPECT_PIXEL(im, 100, 100, kGreen);
  EXPECT_PIXEL(im, 90, 100, kRed);
}

// A drawn-only texture frees its CPU pixels once the GPU has them and decodes its file again
// whenever they are needed: a new renderer (a lost device) shows it as before, reads see the
// picture, and its PNG is its file. A kept texture, and one turned kept, keep theirs.
TEST_F(SpriteRender, AReleasedTextureFreesItsPixelsAfterUploadAndComesBackFromItsFile) {
  auto picture = solid_texture(30, 20, kGreen);
  fill(*picture, {0, 0, 15, 20}, kBlue);  // left half blue
  const std::string path = ::testing::TempDir() + "released_" + std::to_string(::getpid()) + ".png";
  ASSERT_TRUE(png_save_file(path, picture->pixels()));
  auto released = Texture::from_file(path, *png_load_file(path), Texture::Pixels::Released, "released");
  auto kept = Texture::from_file(path, *png_load_file(path), Texture::Pixels::Kept, "kept");
  EXPECT_FALSE(released->keeps_pixels());
  EXPECT_TRUE(kept->keeps_pixels() && picture->keeps_pixels());
  add_sprite(released, {-0.5f, 0, 0});
  add_sprite(kept, {0.5f, 0, 0});
  auto shows_both = [&](const char* when) {
    const Image im = frame();
    EXPECT_PIXEL(im, 45, 100, kBlue) << when;
    EXPECT_PIXEL(im, 55, 100, kGreen) << when;
    EXPECT_PIXEL(im, 145, 100, kBlue) << when;
    EXPECT_PIXEL(im, 155, 100, kGreen) << when;
  };
  shows_both("first upload");
  EXPECT_FALSE(released->has_pixels());
  EXPECT_EQ(released->width(), 30);
  EXPECT_EQ(released->height(), 20);
  EXPECT_TRUE(kept->has_pixels());
  EXPECT_EQ(kept->pixels().rgba, picture->pixels().rgba);
  Image scratch;
  EXPECT_EQ(released->read_pixels(scratch).rgba, picture->pixels().rgba);
  EXPECT_FALSE(released->has_pixels()) << "a read does not bring the pixels back for good";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(released->encode_png(), bytes) << "its PNG is its file";

  // Another renderer: every GPU copy is made again, the released one from its file.
  renderer.reset();
  Renderer::Def rdef;
  rdef.smooth = false;
  renderer = Renderer::create(*window, rdef, &world);
  ASSERT_TRUE(renderer);
  shows_both("after a new renderer");
  EXPECT_FALSE(released->has_pixels());
  EXPECT_EQ(renderer->stats().uploads, 2);

  // Write access turns a released texture kept, with its picture back (and says so in the log).
  log_set_echo(false);
  fill(*released, {0, 0, 5, 5}, kRed);
  log_set_echo(true);
  EXPECT_TRUE(released->keeps_pixels());
  released->mark_dirty({0, 0, 5, 5});
  const Image im = frame();
  EXPECT_PIXEL(im, 37, 93, kRed);
  EXPECT_PIXEL(im, 45, 100, kBlue);
  EXPECT_TRUE(released->has_pixels()) << "kept from now on";

  // A file gone for good: nothing to draw, no crash.
  auto lost = Texture::from_file(path, *png_load_file(path), Texture::Pixels::Released, "lost");
  add_sprite(lost, {0, 0.5f, 0});
  frame();
  std::filesystem::remove(path);
  log_set_echo(false);
  renderer.reset();
  renderer = Renderer::create(*window, rdef, &world);
  Image blank;
  EXPECT_TRUE(lost->read_pixels(blank).empty());
  EXPECT_PIXEL(frame(), 100, 50, kBlack);
  log_set_echo(true);
}

// GPU memory follows what is shown: a copy no draw has asked for in kIdleSeconds is dropped, the
// ones still drawn stay, and a hidden picture shown again is sent again, whole.
TEST_F(SpriteRender, ACopyNotDrawnForAWhileIsDroppedAndMadeAgainWhenShown) {
  auto shown = solid_texture(10, 10, kRed);
  auto hidden = solid_texture(10, 10, kGreen);
  add_sprite(shown, {-0.5f, 0, 0});
  SpriteRenderer* later = add_sprite(hidden, {0.5f, 0, 0});
  frame();
  ASSERT_TRUE(shown->gpu && hidden->gpu);
  later->game_object().set_active(false);
  const int frames = static_cast<int>(Renderer::kIdleSeconds * 60) + 120;
  for (int i = 0; i < frames; ++i) world.run_frame(1.f / 60.f);
  EXPECT_TRUE(shown->gpu) << "drawn every frame";
  EXPECT_FALSE(hidden->gpu) << "not drawn for longer than the idle time";
  later->game_object().set_active(true);
  const Image im = frame();
  EXPECT_PIXEL(im, 50, 100, kRed);
  EXPECT_PIXEL(im, 150, 100, kGreen);
  EXPECT_EQ(renderer->stats().uploaded_pixels, 10 * 10);
}

TEST_F(SpriteRender, NeighboursSharingATextureShareADrawCall) {
  auto a = solid_texture(4, 4, kRed);
  auto b = solid_texture(4, 4, kGreen);
  for (int i = 0; i < 10; ++i) add_sprite(a, {-0.5f + 0.1f * static_cast<float>(i), 0.2f, 0});
  for (int i = 0; i < 10; ++i) add_sprite(b, {-0.5f + 0.1f * static_cast<float>(i), -0.2f, 0});
  const Image im = frame();
  EXPECT_EQ(renderer->stats().sprites, 20);
  EXPECT_EQ(renderer->stats().draw_calls, 2);
  EXPECT_EQ(renderer->stats().triangles, 40);
  EXPECT_PIXEL(im, 50, 80, kRed);
  EXPECT_PIXEL(im, 50, 120, kGreen);
}

// Large upright quads reach the software backend as blits, mirrored and tinted ones included;
// turned a quarter round they stay triangles. Both must show the same picture.
TEST_F(SpriteRender, LargeUprightQuadsAsBlitsShowWhatTrianglesShow) {
  // 80 x 60 texels, four quarters: green top-left, red top-right, blue bottom-left, white the rest.
  auto tex = solid_texture(80, 60, kWhite);
  fill(*tex, {0, 0, 40, 30}, kGreen);
  fill(*tex, {40, 0, 40, 30}, kRed);
  fill(*tex, {0, 30, 40, 30}, kBlue);
  struct Case {
    const char* what;
    bool flip_x, flip_y;
    float turn;  // degrees
    Color tint;
    Rgba top_left, top_right, bottom_left, bottom_right;
  } cases[] = {
      {"as drawn", false, false, 0, Color::white(), kGreen, kRed, kBlue, kWhite},
      {"mirrored across", true, false, 0, Color::white(), kRed, kGreen, kWhite, kBlue},
      {"mirrored up and down", false, true, 0, Color::white(), kBlue, kWhite, kGreen, kRed},
      {"both", true, true, 0, Color::white(), kWhite, kBlue, kRed, kGreen},
      {"tinted half grey", false, false, 0, {0.5f, 0.5f, 0.5f, 1}, {0, 128, 0, 255}, {128, 0, 0, 255},
       {0, 0, 128, 255}, {128, 128, 128, 255}},
      {"half transparent over black", false, false, 0, {1, 1, 1, 0.5f}, {0, 128, 0, 255}, {128, 0, 0, 255},
       {0, 0, 128, 255}, {128, 128, 128, 255}},
      {"turned half round: triangles", false, false, 180, Color::white(), kWhite, kBlue, kRed, kGreen},
  };
  auto* sr = add_sprite(tex, {0, 0, 0});  // 80 x 60 px at the centre: x 60..140, y 70..130
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sr->flip_x = c.flip_x;
    sr->flip_y = c.flip_y;
    sr->color = c.tint;
    sr->transform().local_rotation = Quat::about_z_degrees(c.turn);
    const Image im = frame();
    EXPECT_EQ(renderer->stats().copies, c.turn == 0 ? 1 : 0);
    EXPECT_TRUE(near_rgba(pixel(im, 80, 85), c.top_left, 2)) << str(pixel(im, 80, 85));
    EXPECT_TRUE(near_rgba(pixel(im, 120, 85), c.top_right, 2)) << str(pixel(im, 120, 85));
    EXPECT_TRUE(near_rgba(pixel(im, 80, 115), c.bottom_left, 2)) << str(pixel(im, 80, 115));
    EXPECT_TRUE(near_rgba(pixel(im, 120, 115), c.bottom_right, 2)) << str(pixel(im, 120, 115));
    // The edges land on the same pixels either way.
    EXPECT_TRUE(near_rgba(pixel(im, 60, 70), c.top_left, 2)) << str(pixel(im, 60, 70));
    EXPECT_TRUE(near_rgba(pixel(im, 139, 129), c.bottom_right, 2)) << str(pixel(im, 139, 129));
    EXPECT_PIXEL(im, 59, 100, kBlack);
    EXPECT_PIXEL(im, 140, 100, kBlack);
    EXPECT_PIXEL(im, 100, 69, kBlack);
    EXPECT_PIXEL(im, 100, 130, kBlack);
  }
}

// The renderer counts the pixels it covers: each triangle's area inside its target.
TEST_F(SpriteRender, PixelsDrawnAreTheCoveredAreaInsideTheScreen) {
  struct Case {
    const char* what;
    Vec3 at;
    float alpha;
    int64_t drawn;
    int draw_calls;
  } cases[] = {
      {"wholly inside", {0, 0, 0}, 1, 40 * 20, 1},
      {"half past the right edge", {1, 0, 0}, 1, 20 * 20, 1},
      {"a quarter left in the top-left corner", {-1, 1, 0}, 1, 20 * 10, 1},
      {"wholly outside: not drawn at all", {3, 0, 0}, 1, 0, 0},
      {"fully transparent: not drawn at all", {0, 0, 0}, 0, 0, 0},
  };
  auto* sr = add_sprite(solid_texture(40, 20, kRed), {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sr->transform().local_position = c.at;
    sr->color = {1, 1, 1, c.alpha};
    frame();
    EXPECT_EQ(renderer->stats().pixels_drawn, c.drawn);
    EXPECT_EQ(renderer->stats().pixels_blended, 0) << "an opaque picture at full alpha needs no blending";
    EXPECT_EQ(renderer->stats().draw_calls, c.draw_calls);
    EXPECT_DOUBLE_EQ(renderer->overdraw(), static_cast<double>(c.drawn) / (200.0 * 200.0));
  }
  // Two layers over each other count twice; a half-transparent one is blended.
  sr->transform().local_position = {0, 0, 0};
  sr->color = Color::white();
  add_sprite(solid_texture(40, 20, {0, 0, 255, 128}), {0, 0, -1});
  const Image im = frame();
  EXPECT_EQ(renderer->stats().pixels_drawn, 2 * 40 * 20);
  EXPECT_EQ(renderer->stats().pixels_blended, 40 * 20);
  EXPECT_PIXEL(im, 100, 100, (Rgba{127, 0, 128, 255}));
}

// An opaque picture over the whole screen hides what lies behind it, which is then not drawn;
// a translucent one, or one that leaves a pixel uncovered, does not.
TEST_F(SpriteRender, AnOpaqueScreenCoverHidesWhatIsBehindIt) {
  add_sprite(solid_texture(40, 40, kRed), {0, 0, 2});   // behind everything
  auto* cover = add_sprite(solid_texture(200, 200, kGreen), {0, 0, 1});
  add_sprite(solid_texture(20, 20, {0, 0, 255, 128}), {0, 0, 0});  // in front, translucent
  struct Case {
    const char* what;
    float alpha;
    Vec3 at;
    int64_t drawn;
    Rgba centre;
  } cases[] = {
      {"opaque over all", 1, {0, 0, 1}, 200 * 200 + 20 * 20, {0, 127, 128, 255}},
      {"translucent", 0.5f, {0, 0, 1}, 40 * 40 + 200 * 200 + 20 * 20, {64, 64, 128, 255}},
      {"a column short", 1, {0.01f, 0, 1}, 40 * 40 + 199 * 200 + 20 * 20, {0, 127, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cover->color = {1, 1, 1, c.alpha};
    cover->transform().local_position = c.at;
    const Image im = frame();
    EXPECT_EQ(renderer->stats().pixels_drawn, c.drawn);
    EXPECT_TRUE(near_rgba(pixel(im, 100, 100), c.centre, 2)) << str(pixel(im, 100, 100));
  }
}

// Drawing without blending is only for pictures that are opaque everywhere: one translucent
// texel, or a translucent tint, keeps blending on, and so does fresh paint that makes it so.
TEST_F(SpriteRender, OnlyWhollyOpaquePicturesDrawWithoutBlending) {
  add_sprite(solid_texture(60, 60, kRed), {0, 0, 1});  // behind, x 70..130
  auto tex = solid_texture(60, 60, kGreen);
  auto* front = add_sprite(tex, {0, 0, 0});
  Image im = frame();
  EXPECT_PIXEL(im, 100, 100, kGreen);
  EXPECT_EQ(renderer->stats().pixels_blended, 0);

  fill(*tex, {0, 0, 30, 60}, {0, 255, 0, 0});  // the left half painted transparent
  tex->mark_dirty({0, 0, 30, 60});
  im = frame();
  EXPECT_PIXEL(im, 80, 100, kRed) << "the transparent half shows what is behind it";
  EXPECT_PIXEL(im, 120, 100, kGreen);
  EXPECT_EQ(renderer->stats().pixels_blended, 60 * 60);

  fill(*tex, {0, 0, 30, 60}, kGreen);  // opaque again: blending stays on, which is still right
  tex->mark_dirty({0, 0, 30, 60});
  front->color = {1, 1, 1, 0.5f};
  im = frame();
  EXPECT_PIXEL(im, 100, 100, (Rgba{127, 128, 0, 255}));
}

TEST_F(SpriteRender, BoundsFollowTheTransform) {
  GameObject* parent = world.create("parent");
  parent->transform.local_position = {1, 2, 3};
  parent->transform.local_rotation = Quat::about_z_degrees(90);
  parent->transform.local_scale = {2, 3, 1};
  auto* sr = add_sprite(solid_texture(20, 10, kWhite), {0, 0, 0}, 100, parent);  // 0.2 x 0.1 local
  const Bounds b = sr->bounds();
  // x scaled by 2 (0.4) turns upright; y scaled by 3 (0.3) lies across.
  EXPECT_NEAR(b.center.x, 1, 1e-5);
  EXPECT_NEAR(b.center.y, 2, 1e-5);
  EXPECT_NEAR(b.size().x, 0.3f, 1e-5);
  EXPECT_NEAR(b.size().y, 0.4f, 1e-5);
  EXPECT_TRUE(sr->contains_world_point({1.1f, 2.15f}));
  EXPECT_FALSE(sr->contains_world_point({1.2f, 2.0f}));
  EXPECT_FALSE(sr->contains_world_point({1.0f, 2.25f}));
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST(EdgeBleed, TransparentTexelsTakeTheirVisibleNeighboursColour) {
  // 5 x 3: an opaque red texel at (1, 1), a faint blue one at (3, 1), the rest clear black.
  Image im = Image::make(5, 3);
  uint8_t* red = im.at(1, 1);
  red[0] = 255;
  red[3] = 255;
  uint8_t* blue = im.at(3, 1);
  blue[2] = 255;
  blue[3] = 85;
  std::vector<uint8_t> out;
  bleed_edges(im, {0, 0, 5, 3}, out);
  ASSERT_EQ(out.size(), 5u * 3 * 4);
  auto at = [&](int x, int y) {
    const uint8_t* p = &out[(static_cast<size_t>(y) * 5 + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(1, 1), (Rgba{255, 0, 0, 255})) << "visible texels are unchanged";
  EXPECT_EQ(at(3, 1), (Rgba{0, 0, 255, 85}));
  EXPECT_EQ(at(0, 0), (Rgba{255, 0, 0, 0})) << "next to red only";
  EXPECT_EQ(at(4, 2), (Rgba{0, 0, 255, 0})) << "next to blue only";
  // Between the two, weighted by alpha: 255 * 255 / 340 and 255 * 85 / 340.
  EXPECT_EQ(at(2, 1), (Rgba{191, 0, 64, 0}));

  // Texels with no visible neighbour keep their colour; a sub-rectangle reads outside itself.
  Image wide = Image::make(6, 1);
  wide.at(0, 0)[1] = 255;
  wide.at(0, 0)[3] = 255;
  bleed_edges(wide, {1, 0, 5, 1}, out);
  ASSERT_EQ(out.size(), 5u * 4);
  EXPECT_EQ(out[1], 255) << "texel 1 sees texel 0 outside the rectangle";
  EXPECT_EQ(out[4 + 1], 0) << "texel 2 has no visible neighbour";
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

class WideSpriteRender : public HeadlessScene {
 protected:
  WideSpriteRender() : HeadlessScene(1280, 720) {}
};

TEST_F(WideSpriteRender, ScreenWideSpriteIsRightInBothOfItsTriangles) {
  // The menu's hand: a 720 x 450 picture stretched across a 1280 x 720 screen, its pivot on the
  // bottom-right corner and its top 80 px off the screen. Each triangle of the quad covers about
  // half a million pixels. Quarters: red, green / blue, white.
  auto tex = solid_texture(720, 450, kWhite);
  fill(*tex, {0, 0, 360, 225}, kRed);
  fill(*tex, {360, 0, 360, 225}, kGreen);
  fill(*tex, {0, 225, 360, 225}, kBlue);
  auto* sr = add_sprite(tex, {1280.f / 720.f, -1, 0}, 640);
  sr->sprite->pivot = {1, 0};
  sr->draw_mode = SpriteRenderer::DrawMode::Sized;
  sr->size = {2560.f / 720.f, 1600.f / 720.f};  // 1280 x 800 px
  const Image im = frame();
  // The quad's diagonal runs from the bottom-left corner (0, 720) to the top-right (1280, -80);
  // quarters meet at x = 640 and row 320.
  const struct {
    int x, y;
    Rgba want;
  } cases[] = {
      {600, 300, kRed},  {100, 400, kBlue},   // above the diagonal
      {1100, 200, kGreen}, {1000, 600, kWhite}, {300, 650, kBlue},  // below it
      {700, 20, kGreen}, {20, 700, kBlue}, {1270, 710, kWhite},
  };
  for (const auto& c : cases) EXPECT_PIXEL(im, c.x, c.y, c.want);
}

}  // namespace
}  // namespace eng::test
