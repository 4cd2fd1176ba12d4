// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale. A sprite shares its
// texture (painting the texture shows on every sprite cut from it). Drawn by SpriteRenderer.
#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace eng {

struct Sprite {
  TexturePtr texture;
  RectI rect;                // pixels in the texture; y counts from the top row, as in RectI
  Vec2 pivot{0.5f, 0.5f};    // fraction of the rect from its bottom-left corner
  float ppu = 640;           // texture pixels per world unit
  float border[4]{};         // nine-slice borders in pixels: left, bottom, right, top

  int width_px() const { return rect.w; }
  int height_px() const { return rect.h; }
  // Size in world units at scale 1: rect / ppu.
  Vec2 world_size() const;
  bool has_border() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }

  // A sprite over the whole texture. The caller owns the returned sprite; it keeps the texture
  // alive. A null texture gives a sprite with an empty rect.
  static std::shared_ptr<Sprite> from_texture(TexturePtr texture, float ppu = 640, Vec2 pivot = {0.5f, 0.5f});
  // A sprite over `rect` of the texture (clipped to it).
  static std::shared_ptr<Sprite> create(TexturePtr texture, RectI rect, Vec2 pivot = {0.5f, 0.5f},
                                        float ppu = 640);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
