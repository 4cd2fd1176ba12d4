// Pictures and a fixture for the nail canvas tests: a nail-shaped colour layer with a soft edge,
// a glitter star, plain stencils and stickers, all built in memory and handed over as PNG files
// like the game does; a bridge over a live texture; helpers that touch at canvas pixels.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "nailart/DrawPlagin.h"

namespace canvas_test {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<int, 4>;

inline Rgba px(const eng::Image& im, int x, int y) {
  const uint8_t* p = im.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

inline eng::Image solid(int w, int h, Rgba c) {
  eng::Image im = eng::Image::make(w, h);
  for (size_t i = 0; i < im.rgba.size(); i += 4)
    for (int k = 0; k < 4; ++k) im.rgba[i + k] = static_cast<uint8_t>(c[static_cast<size_t>(k)]);
  return im;
}

// A nail: an ellipse filling most of w x h in a pale pink, alpha falling over one pixel at its
// edge, fully transparent outside. The colour under alpha 0 is a distinct grey so a test sees if
// anything touched it.
inline eng::Image nail_picture(int w = 120, int h = 200) {
  eng::Image im = eng::Image::make(w, h);
  const float cx = w * 0.5f, cy = h * 0.5f, rx = w * 0.5f - 4, ry = h * 0.5f - 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float edge = (1 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);  // ~pixels inside
      const float a = std::clamp(edge + 0.5f, 0.f, 1.f);
      uint8_t* p = im.at(x, y);
      if (a <= 0) {
        p[0] = p[1] = p[2] = 77;
        p[3] = 0;
      } else {
        p[0] = 250, p[1] = 205, p[2] = 215;
        p[3] = static_cast<uint8_t>(std::lround(a * 255));
      }
    }
  return im;
}

// A four-pointed yellow star on transparency.
inline eng::Image star_picture(int n = 24) {
  eng::Image im = eng::Image::make(n, n);
  const float c = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = std::fabs(x + 0.5f - c) / c, dy = std::fabs(y + 0.5f - c) / c;
      if (std::sqrt(dx) + std::sqrt(dy) <= 1.f) {
        uint8_t* p = im.at(x, y);
        p[0] = 255, p[1] = 240, p[2] = 0, p[3] = 255;
      }
    }
  return im;
}

inline Bytes png(const eng::Image& im) {
  Bytes b = eng::png_encode(im);
  EXPECT_FALSE(b.empty()) << "the PNG encoder gave nothing";
  return b;
}

// The fixture's paint colour as the texture shows it where the nail is opaque.
inline constexpr Rgba kBlue{51, 102, 204, 255};

inline bool yellow(const Rgba& c) { return c[0] > 200 && c[1] > 180 && c[2] < 110; }

// A bridge over a live texture holding the nail picture, at reference (kX, kY) on a screen 1280
// pixels high, so screen pixels equal reference pixels. Paints in blue with a 20-pixel brush.
class CanvasFixture : public ::testing::Test {
 protected:
  static constexpr int kX = 300, kY = 600;  // left edge, vertical centre (reference pixels)

  void SetUp() override {
    eng::Screen::set_size(720, 1280);
    nail = nail_picture();
    texture = eng::Texture::from_image(nail, "nail");
    bridge = std::make_unique<DrawPlagin>([this] { return current; });
    bridge->f_Start(current, 60, 5);
    bridge->f_AddBitmap(kX, kY, png(nail), static_cast<int>(texture->handle()));
    bridge->f_SetStars(png(star_picture()));
    bridge->f_SetStrokeWidth(20);
    bridge->f_SetColor(current, false);
  }

  TextureCanvasQ& canvas() { return bridge->canvas(); }
  const eng::Image& shown() { return texture->pixels(); }

  // Screen point of canvas pixel centre (cx, cy from the top) at scale 1.
  static eng::Vec2 screen(float cx, float cy) { return {kX + cx, kY + 100 - cy}; }
  void down(float cx, float cy) { const auto s = screen(cx, cy); bridge->f_TouchDown(s.x, s.y); }
  void drag(float cx, float cy) { const auto s = screen(cx, cy); bridge->f_TouchDragg(s.x, s.y); }
  void up(float cx, float cy) { const auto s = screen(cx, cy); bridge->f_TouchUp(s.x, s.y); }
  // A whole stroke through the given canvas points, one touch call per point.
  void stroke(std::initializer_list<eng::Vec2> pts) {
    auto it = pts.begin();
    down(it->x, it->y);
    for (++it; it != pts.end(); ++it) drag(it->x, it->y);
    up((pts.end() - 1)->x, (pts.end() - 1)->y);
  }

  eng::Color current{0.2f, 0.4f, 0.8f, 1.f};
  eng::Image nail;
  eng::TexturePtr texture;
  std::unique_ptr<DrawPlagin> bridge;
};

}  // namespace canvas_test
