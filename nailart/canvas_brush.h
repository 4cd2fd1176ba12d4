// The nail canvas's pixel kernels: premultiplied RGBA8 layers, round soft dab masks (one per
// diameter, computed once), stamps ready to blend, and the row loops that blend a stamp
// source-over, erase with a mask, and compose the layers into the nail picture.
// Leans on eng::Image and eng::RectI only; everything here is integer arithmetic on bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace nailcanvas {

// One layer of the canvas: premultiplied RGBA8, rows top to bottom, the canvas's size.
// `used` turns true at the first write so composing can skip layers that never held anything.
struct Layer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;  // width * height * 4 bytes
  bool used = false;

  void reset(int w, int h);  // transparent, unused
  void clear();              // transparent, unused; keeps the size
  uint8_t* row(int y) { return &px[static_cast<size_t>(y) * width * 4]; }
  const uint8_t* row(int y) const { return &px[static_cast<size_t>(y) * width * 4]; }
};

// Round soft dab coverage for a diameter in canvas pixels: a size x size alpha mask whose centre is
// at (size/2, size/2). Coverage is 255 inside radius - feather and falls linearly to 0 at the
// radius, measured at pixel centres; feather = max(1, 0.3 * radius). The canvas computes one per
// width it meets and keeps it, so strokes never compute coverage.
struct DabMask {
  int size = 0;
  std::vector<uint8_t> alpha;  // size * size
};
DabMask make_dab_mask(float diameter);
// The feather the masks use, for anyone who must draw the same dab another way.
float dab_feather(float diameter);

// An image ready to blend: premultiplied RGBA8 plus, per byte, 255 minus the pixel's alpha, so
// the blend loop runs over bytes without looking at channels.
struct Stamp {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // premultiplied
  std::vector<uint8_t> inv;   // 255 - alpha, repeated for all four bytes of the pixel
  std::vector<std::pair<int, int>> rows;  // per row, the columns [first, last) with any alpha
  bool empty() const { return width <= 0 || height <= 0; }
};

// Straight colour in 0..255 per channel.
struct Rgba8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A dab of colour `c` with the coverage of `mask`.
Stamp stamp_from_mask(const DabMask& mask, Rgba8 c);
// A premultiplied image (a Layer-like buffer) as a stamp.
Stamp stamp_from_premultiplied(int w, int h, const uint8_t* rgba);

// Blends `s` source-over onto `dst` with its top-left at (x, y) in canvas pixels (may lie partly
// outside). Returns the touched rectangle, clipped to the layer (empty when nothing was touched).
eng::RectI blend_stamp(Layer& dst, const Stamp& s, int x, int y);
// Removes paint under `mask` from `dst` (destination-out with the mask's coverage), top-left at
// (x, y). Where the coverage is 255 the layer becomes exactly transparent.
eng::RectI erase_mask(Layer& dst, const DabMask& mask, int x, int y);

// The inner loops, exposed for the benchmark: `n` bytes each.
void blend_row(uint8_t* dst, const uint8_t* src, const uint8_t* inv, int n);
void erase_row(uint8_t* dst, const uint8_t* inv, int n);

// Composes rectangle `r` of the picture: the starting picture `base` (straight alpha) with each
// used layer laid on top of it in order, source-atop, so the result keeps the starting picture's
// alpha and nothing shows where the starting picture is transparent (those pixels stay exactly
// as the starting picture has them). Writes straight RGBA8 into `out` (the canvas's size).
void compose(const eng::Image& base, const Layer* const* layers, int layer_count, eng::RectI r,
             eng::Image& out);

// Exact rounded x / 255 for x in 0..255*255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace nailcanvas
