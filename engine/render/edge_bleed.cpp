// Edge bleeding for linearly filtered uploads: one pass over the rectangle.
#include "engine/render/edge_bleed.h"

#include <algorithm>

namespace eng {

void bleed_edges(const Image& src, RectI r, std::vector<uint8_t>& out) {
  r = r.clipped(src.width, src.height);
  out.resize(static_cast<size_t>(std::max(r.w, 0)) * static_cast<size_t>(std::max(r.h, 0)) * 4);
  if (r.empty()) return;
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint8_t* row = &out[static_cast<size_t>(y - r.y) * static_cast<size_t>(r.w) * 4];
    std::copy_n(src.at(r.x, y), static_cast<size_t>(r.w) * 4, row);
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (src.at(x, y)[3] != 0) continue;
      uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= src.height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          if (nx < 0 || nx >= src.width) continue;
          const uint8_t* p = src.at(nx, ny);
          sr += p[0] * p[3];
          sg += p[1] * p[3];
          sb += p[2] * p[3];
          sa += p[3];
        }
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
