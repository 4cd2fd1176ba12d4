// Colour bleeding into fully transparent texels, for GPU copies that are filtered linearly.
// Straight-alpha art keeps black (or stray) colours under alpha 0; a linear filter mixes them into
// the visible edge and draws a dark fringe. Giving each transparent texel the colour of its
// visible neighbours (alpha stays 0) removes the fringe without changing what is visible.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

// Copies rectangle `r` of `src` (clipped to it) into `out` as tightly packed RGBA rows, with
// every alpha-0 texel that touches a visible one (8 neighbours, inside the whole image) given
// their alpha-weighted mean colour. Other texels are copied unchanged.
void bleed_edges(const Image& src, RectI r, std::vector<uint8_t>& out);

}  // namespace eng
