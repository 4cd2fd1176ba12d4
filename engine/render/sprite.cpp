// Sprite construction helpers.
#include "engine/render/sprite.h"

#include <algorithm>

namespace eng {

Vec2 Sprite::world_size() const {
  // A ppu of zero or less counts as 1, so the division always has a positive divisor.
  const float p = ppu > 0 ? ppu : 1.f;
  return {static_cast<float>(rect.w) / p, static_cast<float>(rect.h) / p};
}

std::shared_ptr<Sprite> Sprite::from_texture(TexturePtr texture, float ppu, Vec2 pivot) {
  RectI r;
  if (texture) r = {0, 0, texture->width(), texture->height()};
  return create(std::move(texture), r, pivot, ppu);
}

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture, RectI rect, Vec2 pivot, float ppu) {
  auto s = std::make_shared<Sprite>();
  // Clip while `texture` is still set, before the move below empties it. On a 32 x 32 texture,
  // {-10, 0, 50, 20} becomes {0, 0, 32, 20}.
  if (texture) rect = rect.clipped(texture->width(), texture->height());
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->ppu = ppu;
  return s;
}

}  // namespace eng
