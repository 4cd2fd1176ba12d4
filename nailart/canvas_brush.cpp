// Dab masks, stamps and the blend, erase and compose loops of the nail canvas.
// The byte loops are written so the compiler turns them into vector code (16-bit lanes, no
// per-channel branches); this file is built with -O3 for that reason (see nailart/CMakeLists.txt).
#include "nailart/canvas_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nailcanvas {

void Layer::reset(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  px.assign(static_cast<size_t>(width) * height * 4, 0);
  used = false;
}

void Layer::clear() {
  std::fill(px.begin(), px.end(), uint8_t{0});
  used = false;
}

float dab_feather(float diameter) { return std::max(1.f, 0.3f * diameter * 0.5f); }

DabMask make_dab_mask(float diameter) {
  diameter = std::max(diameter, 0.5f);
  DabMask m;
  m.size = static_cast<int>(std::ceil(diameter)) + 2;
  m.alpha.assign(static_cast<size_t>(m.size) * m.size, 0);
  const float c = m.size * 0.5f, r = diameter * 0.5f, f = dab_feather(diameter);
  for (int y = 0; y < m.size; ++y)
    for (int x = 0; x < m.size; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float cover = std::clamp((r - std::sqrt(dx * dx + dy * dy)) / f, 0.f, 1.f);
      m.alpha[static_cast<size_t>(y) * m.size + x] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  return m;
}

namespace {

// Keeps, per row, only the columns that carry coverage, so round dabs skip their empty corners.
void trim_rows(Stamp& s) {
  s.rows.assign(static_cast<size_t>(s.height), {0, 0});
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* inv = &s.inv[static_cast<size_t>(y) * s.width * 4];
    int a = 0, b = s.width;
    while (a < b && inv[a * 4] == 255) ++a;
    while (b > a && inv[(b - 1) * 4] == 255) --b;
    s.rows[static_cast<size_t>(y)] = {a, b};
  }
}

}  // namespace

Stamp stamp_from_mask(const DabMask& mask, Rgba8 c) {
  Stamp s;
  s.width = s.height = mask.size;
  const size_t n = mask.alpha.size();
  s.rgba.resize(n * 4);
  s.inv.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = div255(uint32_t{mask.alpha[i]} * c.a);
    s.rgba[i * 4 + 0] = static_cast<uint8_t>(div255(c.r * a));
    s.rgba[i * 4 + 1] = static_cast<uint8_t>(div255(c.g * a));
    s.rgba[i * 4 + 2] = static_cast<uint8_t>(div255(c.b * a));
    s.rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    std::memset(&s.inv[i * 4], static_cast<int>(255 - a), 4);
  }
  trim_rows(s);
  return s;
}

Stamp stamp_from_premultiplied(int w, int h, const uint8_t* rgba) {
  Stamp s;
  s.width = std::max(w, 0);
  s.height = std::max(h, 0);
  const size_t n = static_cast<size_t>(s.width) * s.height;
  s.rgba.assign(rgba, rgba + n * 4);
  s.inv.resize(n * 4);
  for (size_t i = 0; i < n; ++i) std::memset(&s.inv[i * 4], 255 - rgba[i * 4 + 3], 4);
  trim_rows(s);
  return s;
}

void blend_row(uint8_t* __restrict dst, const uint8_t* __restrict src,
               const uint8_t* __restrict inv, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t t = static_cast<uint16_t>(dst[i] * inv[i] + 128);
    dst[i] = static_cast<uint8_t>(src[i] + ((t + (t >> 8)) >> 8));
  }
}

void erase_row(uint8_t* __restrict dst, const uint8_t* __restrict inv, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t t = static_cast<uint16_t>(dst[i] * inv[i] + 128);
    dst[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
  }
}

eng::RectI blend_stamp(Layer& dst, const Stamp& s, int x, int y) {
  const int y0 = std::max(y, 0), y1 = std::min(y + s.height, dst.height);
  int touched_x0 = dst.width, touched_x1 = 0, touched_y0 = y1, touched_y1 = y0;
  for (int yy = y0; yy < y1; ++yy) {
    const int sy = yy - y;
    const auto [a, b] = s.rows[static_cast<size_t>(sy)];
    const int x0 = std::max(x + a, 0), x1 = std::min(x + b, dst.width);
    if (x1 <= x0) continue;
    const size_t so = (static_cast<size_t>(sy) * s.width + (x0 - x)) * 4;
    blend_row(dst.row(yy) + static_cast<size_t>(x0) * 4, &s.rgba[so], &s.inv[so], (x1 - x0) * 4);
    touched_x0 = std::min(touched_x0, x0);
    touched_x1 = std::max(touched_x1, x1);
    touched_y0 = std::min(touched_y0, yy);
    touched_y1 = yy + 1;
  }
  if (touched_x1 <= touched_x0) return {};
  dst.used = true;
  return {touched_x0, touched_y0, touched_x1 - touched_x0, touched_y1 - touched_y0};
}

eng::RectI erase_mask(Layer& dst, const DabMask& mask, int x, int y) {
  const eng::RectI r = eng::RectI{x, y, mask.size, mask.size}.clipped(dst.width, dst.height);
  if (r.empty()) return {};
  // 255 - coverage, four bytes per pixel, one mask row at a time.
  uint8_t inv[4 * 1024];
  for (int yy = r.y; yy < r.y + r.h; ++yy) {
    const uint8_t* m = &mask.alpha[static_cast<size_t>(yy - y) * mask.size + (r.x - x)];
    for (int done = 0; done < r.w;) {
      const int n = std::min(r.w - done, 1024);
      for (int i = 0; i < n; ++i) std::memset(&inv[i * 4], 255 - m[done + i], 4);
      erase_row(dst.row(yy) + static_cast<size_t>(r.x + done) * 4, inv, n * 4);
      done += n;
    }
  }
  return r;
}

void compose(const eng::Image& base, const Layer* const* layers, int layer_count, eng::RectI r,
             eng::Image& out) {
  r = r.clipped(std::min(base.width, out.width), std::min(base.height, out.height));
  if (r.empty()) return;
  const Layer* used[8];
  int n = 0;
  for (int i = 0; i < layer_count && n < 8; ++i)
    if (layers[i] && layers[i]->used) used[n++] = layers[i];
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* b = base.at(r.x, y);
    uint8_t* o = out.at(r.x, y);
    if (n == 0) {
      std::memcpy(o, b, static_cast<size_t>(r.w) * 4);
      continue;
    }
    const uint8_t* l[8];
    for (int i = 0; i < n; ++i) l[i] = used[i]->row(y) + static_cast<size_t>(r.x) * 4;
    for (int x = 0; x < r.w; ++x, b += 4, o += 4) {
      uint32_t c0 = b[0], c1 = b[1], c2 = b[2];
      if (b[3] != 0) {
        for (int i = 0; i < n; ++i) {
          const uint8_t* p = l[i] + static_cast<size_t>(x) * 4;
          const uint32_t inv = 255u - p[3];
          c0 = p[0] + div255(c0 * inv);
          c1 = p[1] + div255(c1 * inv);
          c2 = p[2] + div255(c2 * inv);
        }
      }
      o[0] = static_cast<uint8_t>(c0);
      o[1] = static_cast<uint8_t>(c1);
      o[2] = static_cast<uint8_t>(c2);
      o[3] = b[3];
    }
  }
}

}  // namespace nailcanvas
