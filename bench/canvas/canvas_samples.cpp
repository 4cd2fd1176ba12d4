// Renders one nail per canvas tool (brush, eraser, glitter, spray, pattern, fill, two ornament
// layers, sticker) side by side into a PNG sheet, for eyeballing the look of the nail canvas.
// Usage: canvas_samples [out.png]. Pictures are drawn here in code; leans on DrawPlagin.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "nailart/DrawPlagin.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kW = 160, kH = 250;  // nail picture
constexpr int kX = 200, kY = 500;  // where the canvas sits, reference pixels

// Coverage of a shape given as a signed distance in pixels (negative inside), one pixel soft.
uint8_t cover(float sd) { return static_cast<uint8_t>(std::lround(std::clamp(0.5f - sd, 0.f, 1.f) * 255)); }

eng::Image picture(int w, int h, const std::function<void(float x, float y, uint8_t* p)>& f) {
  eng::Image im = eng::Image::make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f(x + 0.5f, y + 0.5f, im.at(x, y));
  return im;
}

// A nail: rounded at the tip (top), straighter towards the cuticle, in soft pink with a sheen.
eng::Image nail() {
  return picture(kW, kH, [](float x, float y, uint8_t* p) {
    const float cx = kW * 0.5f, r = kW * 0.5f - 6;
    float sd;
    if (y < 6 + r) {
      sd = std::hypot(x - cx, y - (6 + r)) - r;
    } else {
      // Straight sides and softly rounded corners at the cuticle.
      const float corner = std::hypot(std::max(std::fabs(x - cx) - (r - 30), 0.f), std::max(y - (kH - 38.f), 0.f)) - 30;
      sd = std::max(std::fabs(x - cx) - r, corner);
    }
    const float sheen = std::exp(-std::pow((x - cx * 0.7f) / 18.f, 2)) * 0.25f;
    p[0] = static_cast<uint8_t>(std::min(255.f, 246 + 9 * sheen));
    p[1] = static_cast<uint8_t>(std::min(255.f, 206 + 49 * sheen));
    p[2] = static_cast<uint8_t>(std::min(255.f, 214 + 41 * sheen));
    p[3] = cover(sd);
  });
}

eng::Image star() {
  return picture(32, 32, [](float x, float y, uint8_t* p) {
    const float dx = std::fabs(x - 16) / 16, dy = std::fabs(y - 16) / 16;
    const float v = std::sqrt(dx) + std::sqrt(dy);
    p[0] = 255, p[1] = 250, p[2] = static_cast<uint8_t>(200 * (1 - std::min(v, 1.f)));
    p[3] = static_cast<uint8_t>(std::clamp((1 - v) * 4, 0.f, 1.f) * 255);
  });
}

eng::Image heart(int n) {
  return picture(n, n, [n](float x, float y, uint8_t* p) {
    const float u = (x / n - 0.5f) * 2.6f, v = (0.45f - y / n) * 2.6f;
    const float f = std::pow(u * u + v * v - 1, 3.f) - u * u * v * v * v;
    p[0] = p[1] = p[2] = 255;
    p[3] = f <= 0 ? 255 : 0;
  });
}

// An ornament stencil: a lace of rings in white, with a darker rim (visible in own colours).
eng::Image lace() {
  return picture(200, 300, [](float x, float y, uint8_t* p) {
    const float gx = std::fmod(x, 50.f) - 25, gy = std::fmod(y, 50.f) - 25;
    const float d = std::fabs(std::hypot(gx, gy) - 16) - 3;
    p[0] = 255, p[1] = static_cast<uint8_t>(d < -1.5f ? 255 : 150), p[2] = 255;
    p[3] = cover(d * 2);
  });
}

// A French-tip stencil for the second layer, in its own gold colour.
eng::Image tip() {
  return picture(160, 250, [](float x, float y, uint8_t* p) {
    const float edge = 70 + 18 * std::cos((x - 80) / 80 * 3.14159f);
    p[0] = 240, p[1] = 196, p[2] = 60;
    p[3] = cover(y - edge);
  });
}

eng::Image sticker() {
  return picture(56, 56, [](float x, float y, uint8_t* p) {
    const float d = std::hypot(x - 28, y - 28) - 26;
    const bool eye = std::hypot(x - 20, y - 22) < 4 || std::hypot(x - 36, y - 22) < 4;
    const bool smile = std::fabs(std::hypot(x - 28, y - 26) - 14) < 2.2f && y > 32;
    p[0] = eye || smile ? 60 : 255, p[1] = eye || smile ? 40 : 210, p[2] = eye || smile ? 30 : 40;
    p[3] = cover(d);
  });
}

Bytes png(const eng::Image& im) { return eng::png_encode(im); }

// Screen point (scale 1) of canvas point (x, y from the top).
eng::Vec2 at(float x, float y) { return {kX + x, kY + kH * 0.5f - y}; }

void wave(DrawPlagin& b, float y0, float amp, int touches = 24) {
  for (int i = 0; i < touches; ++i) {
    const float x = 20 + 120.f * i / (touches - 1), y = y0 + amp * std::sin(i * 0.5f);
    const eng::Vec2 s = at(x, y);
    if (i == 0) b.f_TouchDown(s.x, s.y);
    else b.f_TouchDragg(s.x, s.y);
    if (i == touches - 1) b.f_TouchUp(s.x, s.y);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "canvas_samples.png";
  eng::Screen::set_size(720, 1280);
  const eng::Image base = nail();
  const eng::Color pink{0.93f, 0.2f, 0.55f, 1}, blue{0.2f, 0.45f, 0.95f, 1}, mint{0.3f, 0.8f, 0.6f, 1};

  struct Sample {
    const char* name;
    std::function<void(DrawPlagin&)> draw;
  };
  std::vector<Sample> samples = {
      {"brush", [&](DrawPlagin& b) { wave(b, 90, 30); b.f_SetStrokeWidth(14); b.f_SetColor(blue, false); wave(b, 170, 20); }},
      {"eraser", [&](DrawPlagin& b) {
         b.f_FillColor(0); b.f_SetColor(pink, false);
         b.f_SetEraser(); b.f_SetStrokeWidth(40); wave(b, 125, 50);
       }},
      {"glitter", [&](DrawPlagin& b) { b.f_SetColor(blue, true); wave(b, 80, 25); wave(b, 170, 25, 3); }},
      {"spray", [&](DrawPlagin& b) {
         b.f_SetMask(true); b.f_SetStrokeWidth(10); wave(b, 90, 20, 30);
         const eng::Vec2 s = at(80, 190); b.f_TouchDown(s.x, s.y);
         for (int i = 0; i < 20; ++i) b.f_TouchDragg(s.x, s.y);
         b.f_TouchUp(s.x, s.y);
       }},
      {"pattern", [&](DrawPlagin& b) {
         b.f_SetColor(pink, false); b.f_SetObstraction(png(heart(64)), 30); wave(b, 90, 25, 40);
         b.f_SetColor(mint, false); b.f_SetObstraction(png(heart(64)), 30); wave(b, 180, 10, 40);
       }},
      {"fill", [&](DrawPlagin& b) { b.f_SetColor(mint, false); b.f_FillColor(0); }},
      {"ornaments", [&](DrawPlagin& b) {
         b.f_SetColor(blue, false); b.f_FillColor(0);
         b.f_SetOrnament(png(lace()), true);
         b.f_SetOrnamentNext(png(tip()), false);
       }},
      {"sticker", [&](DrawPlagin& b) {
         b.f_SetColor(pink, false); b.f_FillColor(0);
         b.f_SetNakleici(png(sticker()), kX + 40, kY + 20);
         b.f_SetNakleici(png(sticker()), kX + 60, kY - 40);  // replaces the first
       }},
  };

  const int gap = 12;
  eng::Image sheet = eng::Image::make(static_cast<int>(samples.size()) * (kW + gap) + gap, kH + 2 * gap);
  for (size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i - 3] = 92, sheet.rgba[i - 2] = 80,
                                                   sheet.rgba[i - 1] = 110, sheet.rgba[i] = 255;
  for (size_t i = 0; i < samples.size(); ++i) {
    auto texture = eng::Texture::from_image(base);
    {
      DrawPlagin b([&] { return eng::Color{1, 1, 1, 1}; });
      b.f_Start(pink, 60, 5);
      b.f_AddBitmap(kX, kY, png(base), static_cast<int>(texture->handle()));
      b.f_SetStars(png(star()));
      b.f_SetStrokeWidth(30);
      b.f_SetColor(pink, false);
      samples[i].draw(b);
    }  // the canvas is dropped; the texture keeps the painting
    const eng::Image& im = texture->pixels();
    const int ox = gap + static_cast<int>(i) * (kW + gap);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* s = im.at(x, y);
        uint8_t* d = sheet.at(ox + x, gap + y);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
      }
    std::printf("%s\n", samples[i].name);
  }
  if (!eng::png_save_file(out, sheet)) return 1;
  std::printf("wrote %s\n", out.c_str());
  return 0;
}
