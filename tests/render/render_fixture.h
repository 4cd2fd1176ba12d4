// A headless scene for render tests: a world, an offscreen window, a renderer and a main camera
// at z = -10 with orthographic size 1, plus helpers for solid textures and reading pixels.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace eng::test {

using Rgba = std::array<int, 4>;

inline Rgba pixel(const Image& im, int x, int y_from_top) {
  const uint8_t* p = im.at(x, y_from_top);
  return {p[0], p[1], p[2], p[3]};
}

inline bool near_rgba(const Rgba& a, const Rgba& b, int tol = 3) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tol) return false;
  return true;
}

inline std::string str(const Rgba& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
         std::to_string(c[3]) + ")";
}

// Checks one pixel (x, y from the top) against a colour, within 3 per channel.
#define EXPECT_PIXEL(im, x, y, rgba) EXPECT_TRUE(::eng::test::pixel_is(im, x, y, rgba))

inline ::testing::AssertionResult pixel_is(const Image& im, int x, int y, Rgba want) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height)
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is outside the picture";
  const Rgba got = pixel(im, x, y);
  if (near_rgba(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << str(got) << ", want " << str(want);
}

inline TexturePtr solid_texture(int w, int h, Rgba c) {
  Image im = Image::make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = im.at(x, y);
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(c[i]);
    }
  return Texture::from_image(std::move(im));
}

inline void fill(Texture& t, RectI r, Rgba c) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      uint8_t* p = t.pixels().at(x, y);
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(c[i]);
    }
}

inline const Rgba kBlack{0, 0, 0, 255};
inline const Rgba kRed{255, 0, 0, 255};
inline const Rgba kGreen{0, 255, 0, 255};
inline const Rgba kBlue{0, 0, 255, 255};
inline const Rgba kWhite{255, 255, 255, 255};

// With a 200 x 200 window the camera shows x and y from -1 to 1: 100 pixels per world unit, so a
// sprite at 100 pixels per unit maps one texel to one screen pixel.
class HeadlessScene : public ::testing::Test {
 protected:
  explicit HeadlessScene(int w = 200, int h = 200) {
    Window::Def def;
    def.width = w;
    def.height = h;
    def.headless = true;
    window = Window::create(def);
    Renderer::Def rdef;
    rdef.smooth = false;  // texel-exact pictures for pixel checks
    renderer = Renderer::create(*window, rdef, &world);
    GameObject* cam_go = world.create("Main Camera");
    cam_go->tag = "MainCamera";
    cam_go->transform.local_position = {0, 0, -10};
    camera = cam_go->add<Camera>();
    camera->clear_color = Color::black();
  }

  void SetUp() override {
    ASSERT_TRUE(window) << "no headless window";
    ASSERT_TRUE(renderer) << "no renderer";
  }

  SpriteRenderer* add_sprite(TexturePtr tex, Vec3 pos, float ppu = 100, GameObject* parent = nullptr) {
    GameObject* go = world.create("sprite", parent);
    go->transform.local_position = pos;
    auto* sr = go->add<SpriteRenderer>();
    sr->sprite = Sprite::from_texture(std::move(tex), ppu);
    return sr;
  }

  // Runs one frame and reads it back. With NAIL_TEST_DUMP_DIR set, each frame is also saved
  // there as <test>_<n>.png for a person to look at.
  Image frame() {
    world.run_frame(1.f / 60.f);
    Image im;
    EXPECT_TRUE(renderer->read_screen(im));
    if (const char* dir = std::getenv("NAIL_TEST_DUMP_DIR")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name();
      for (char& ch : name)
        if (ch == '/') ch = '_';
      png_save_file(std::string(dir) + "/" + name + "_" + std::to_string(dumped_++) + ".png", im);
    }
    return im;
  }

  World world;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  Camera* camera = nullptr;
  int dumped_ = 0;
};

}  // namespace eng::test
