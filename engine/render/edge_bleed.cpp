// Edge bleeding for linearly filtered uploads. A first pass marks, per texel, whether any texel of
// its 3 x 3 neighbourhood is visible (separable: rows, then columns, loops the compiler
// vectorises); only transparent texels so marked pay for the weighted average.
#include "engine/render/edge_bleed.h"

#include <algorithm>

namespace eng {

void bleed_edges(const Image& src, RectI r, std::vector<uint8_t>& out) {
  r = r.clipped(src.width, src.height);
  out.resize(static_cast<size_t>(std::max(r.w, 0)) * static_cast<size_t>(std::max(r.h, 0)) * 4);
  if (r.empty()) return;
  // Neighbourhood window: the rectangle plus one texel of border, clipped to the image.
  const int x0 = std::max(r.x - 1, 0), x1 = std::min(r.x + r.w + 1, src.width);
  const int y0 = std::max(r.y - 1, 0), y1 = std::min(r.y + r.h + 1, src.height);
  const int ww = x1 - x0, wh = y1 - y0;
  // near[y][x]: some texel in x-1..x+1 of row y is visible.
  static thread_local std::vector<uint8_t> near;
  near.assign(static_cast<size_t>(ww) * static_cast<size_t>(wh), 0);
  for (int y = 0; y < wh; ++y) {
    const uint8_t* px = src.at(x0, y0 + y);
    uint8_t* n = &near[static_cast<size_t>(y) * static_cast<size_t>(ww)];
    for (int x = 0; x < ww; ++x) n[x] = px[static_cast<size_t>(x) * 4 + 3] != 0;
    uint8_t prev = 0;
    for (int x = 0; x < ww; ++x) {
      const uint8_t cur = n[x];
      const uint8_t next = x + 1 < ww ? n[x + 1] : 0;
      n[x] = prev | cur | next;
      prev = cur;
    }
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint8_t* row = &out[static_cast<size_t>(y - r.y) * static_cast<size_t>(r.w) * 4];
    std::copy_n(src.at(r.x, y), static_cast<size_t>(r.w) * 4, row);
    const int wy = y - y0;
    const uint8_t* up = wy > 0 ? &near[static_cast<size_t>(wy - 1) * ww] : nullptr;
    const uint8_t* mid = &near[static_cast<size_t>(wy) * ww];
    const uint8_t* down = wy + 1 < wh ? &near[static_cast<size_t>(wy + 1) * ww] : nullptr;
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int wx = x - x0;
      if (!(mid[wx] | (up ? up[wx] : 0) | (down ? down[wx] : 0))) continue;
      if (src.at(x, y)[3] != 0) continue;
      uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, src.height - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, src.width - 1); ++nx) {
          const uint8_t* p = src.at(nx, ny);
          sr += p[0] * p[3];
          sg += p[1] * p[3];
          sb += p[2] * p[3];
          sa += p[3];
        }
      if (sa == 0) continue;
      uint8_t* o = row + static_cast<size_t>(x - r.x) * 4;
      o[0] = static_cast<uint8_t>((sr + sa / 2) / sa);
      o[1] = static_cast<uint8_t>((sg + sa / 2) / sa);
      o[2] = static_cast<uint8_t>((sb + sa / 2) / sa);
    }
  }
}

}  // namespace eng
