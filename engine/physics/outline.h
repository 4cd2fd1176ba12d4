// Alpha outline of an image: marching squares over the alpha channel, then Douglas-Peucker
// simplification. Used to shape polygon colliders from sprites; leans only on eng::Image.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

struct OutlineOptions {
  // A pixel is solid when its alpha is at least this (1..255). 128 puts the outline on the
  // visible edge of an antialiased shape.
  int alpha_threshold = 128;
  // Largest distance, in pixels, between the traced outline and its simplified polygon.
  float tolerance_px = 1.0f;
};

struct Outline {
  // Counter-clockwise polygon in pixels of the traced region, origin at its bottom-left corner,
  // y up (so a pixel's centre in row r from the top is at y = height - r - 0.5). Empty when the
  // region has no solid pixel.
  std::vector<Vec2> points;
  int traced_points = 0;  // vertices of the outline before simplification
  int islands = 0;        // separate solid regions found; only the largest is returned
};

// Traces the outer boundary of the largest solid region inside `region` of `image` (pixels,
// y counted from the top row as in RectI; clipped to the image). Holes inside the region are
// ignored: the polygon covers them. Runs in time linear in the region's pixel count.
Outline trace_outline(const Image& image, const RectI& region, const OutlineOptions& options = {});
Outline trace_outline(const Image& image, const OutlineOptions& options = {});

// Closed-polygon Douglas-Peucker: keeps the vertices needed to stay within `tolerance` of
// `ring` (same units). Returns at least three points for a ring of three or more.
std::vector<Vec2> simplify_ring(const std::vector<Vec2>& ring, float tolerance);

// Signed area (positive for counter-clockwise with y up).
float signed_area(const std::vector<Vec2>& ring);

}  // namespace eng
