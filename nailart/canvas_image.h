// Image work the nail canvas does when a picture arrives (never per frame): decoding a PNG into
// premultiplied pixels, scaling and turning pictures, fitting a stencil to the nail, and finding
// the nail's opaque area. Leans on eng::png_decode and eng::Image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace nailcanvas {

// A picture with premultiplied RGBA8 pixels, rows top to bottom (same layout as eng::Image).
struct Premul {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes a whole PNG file image. On failure logs "canvas: <what>: <reason>" once per `what` and
// returns none.
std::optional<eng::Image> decode_png(std::span<const uint8_t> png, std::string_view what);

Premul premultiply(const eng::Image& im);
// True when every pixel has alpha 0 (an empty picture counts as blank).
bool is_blank(const eng::Image& im);

// Scales to w x h pixels with a tent filter as wide as the scale needs, so shrinking averages
// instead of dropping pixels and enlarging interpolates linearly.
Premul resample(const Premul& src, int w, int h);
// Turns the picture by `radians` about its centre (clockwise on screen, rows going down), with
// bilinear sampling, into a square canvas large enough for any turn.
Premul rotate(const Premul& src, float radians);

// Bounding box of pixels with alpha >= 128; the whole image when there are none.
eng::RectI opaque_bounds(const eng::Image& im);
// The rectangle that covers `box` with a w x h picture scaled uniformly (the larger of the two
// axis scales), centred on the box. Sizes round to whole pixels.
eng::RectI cover_rect(eng::RectI box, int w, int h);

}  // namespace nailcanvas
