// Fade cover: one untextured quad over the whole frame in the fade's colour.
#include "shell/FadeCover.h"

#include <cmath>

namespace {
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(eng::clamp01(v) * 255.f)); }
}  // namespace

void FadeCover::draw_overlay(eng::DrawList& out, int width, int height) const {
  const eng::SpriteRenderer* s = source.get();
  if (!s || !s->is_active_and_enabled() || s->color.a <= 0) return;
  const eng::Color c = s->color;
  const uint8_t r = byte(c.r), g = byte(c.g), b = byte(c.b), a = byte(c.a);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  out.begin(nullptr, 0, 0, 0);
  out.quad({0, 0, 0, 0, r, g, b, a}, {w, 0, 0, 0, r, g, b, a}, {w, h, 0, 0, r, g, b, a}, {0, h, 0, 0, r, g, b, a});
}
