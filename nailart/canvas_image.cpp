// Decoding, premultiplying, scaling, turning and fitting pictures for the nail canvas.
// Float arithmetic throughout: these run once per picture the game hands over, on small images.
#include "nailart/canvas_image.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/png.h"

namespace nailcanvas {

// Gives no value when decoding fails. The failure is logged under a key built from `what` alone,
// so later failures for the same `what` share that key even if their error text differs.
std::optional<eng::Image> decode_png(std::span<const uint8_t> png, std::string_view what) {
  std::string error;
  auto im = eng::png_decode(png, &error);
  if (!im) {
    const std::string key = "canvas: " + std::string(what);
    eng::log_once(key, key + ": " + (error.empty() ? std::string("not a PNG") : error));
  }
  return im;
}

// Rounds each product to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. Colour
// 255 gives exactly alpha, so no colour byte exceeds its alpha, which the blending loops need to
// avoid wrapping.
Premul premultiply(const eng::Image& im) {
  Premul p;
  p.width = im.width;
  p.height = im.height;
  p.rgba.resize(im.rgba.size());
  for (size_t i = 0; i + 3 < im.rgba.size(); i += 4) {
    const uint32_t a = im.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      p.rgba[i + c] = static_cast<uint8_t>((im.rgba[i + c] * a + 127) / 255);
    p.rgba[i + 3] = static_cast<uint8_t>(a);
  }
  return p;
}

// Looks at alpha alone, so leftover colour in transparent pixels doesn't count. A picture with no
// pixels is blank too.
bool is_blank(const eng::Image& im) {
  for (size_t i = 3; i < im.rgba.size(); i += 4)
    if (im.rgba[i] != 0) return false;
  return true;
}

namespace {

// For each output sample along one axis: the first source index and the normalised weights.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weight;  // count[i] weights per output i, packed
  // Where output i's weights start in `weight`; needed because the counts differ near the edges.
  std::vector<size_t> offset;
};

// Builds a triangle filter per output sample; both sizes must be positive. Enlarging keeps a
// radius of 1, which is linear interpolation, while shrinking widens it so no source pixel is
// skipped. For 4 samples to 2, the radius is 2 and output 0 sits at u = 0.5: samples 0, 1, 2 weigh
// 0.75, 0.75, 0.25, normalised to 3/7, 3/7, 1/7.
Taps make_taps(int src_n, int dst_n) {
  Taps t;
  const float scale = static_cast<float>(dst_n) / src_n;
  const float radius = std::max(1.f, 1.f / scale);
  for (int i = 0; i < dst_n; ++i) {
    const float u = (i + 0.5f) / scale - 0.5f;
    int lo = static_cast<int>(std::floor(u - radius)) + 1, hi = static_cast<int>(std::floor(u + radius));
    // Samples beyond the picture are dropped, and dividing by the sum below makes up for them, so
    // edges don't darken.
    lo = std::max(lo, 0);
    hi = std::min(hi, src_n - 1);
    t.first.push_back(lo);
    t.offset.push_back(t.weight.size());
    float sum = 0;
    const size_t start = t.weight.size();
    for (int k = lo; k <= hi; ++k) {
      const float w = std::max(0.f, 1.f - std::fabs(k - u) / radius);
      t.weight.push_back(w);
      sum += w;
    }
    if (sum <= 0) {
      // Only at the very edge: take the nearest source sample.
      const int k = std::clamp(static_cast<int>(std::lround(u)), 0, src_n - 1);
      // Drops the zero weights already pushed, so the offset recorded above still points at this
      // output's first weight.
      t.weight.resize(start);
      t.first.back() = k;
      t.weight.push_back(1.f);
      sum = 1;
    }
    for (size_t k = start; k < t.weight.size(); ++k) t.weight[k] /= sum;
    t.count.push_back(static_cast<int>(t.weight.size() - start));
  }
  return t;
}

}  // namespace

// Filters premultiplied values, so the colour of transparent pixels can't bleed into the rims. An
// empty source or a size of zero or less gives an empty picture.
Premul resample(const Premul& src, int w, int h) {
  Premul out;
  if (src.empty() || w <= 0 || h <= 0) return out;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  const Taps tx = make_taps(src.width, w), ty = make_taps(src.height, h);
  // Horizontal pass into floats (src.height rows of w pixels), then vertical into bytes.
  std::vector<float> mid(static_cast<size_t>(w) * src.height * 4, 0.f);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const float* wt = &tx.weight[tx.offset[x]];
      for (int k = 0; k < tx.count[x]; ++k) {
        const uint8_t* p = &src.rgba[(static_cast<size_t>(y) * src.width + tx.first[x] + k) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += wt[k] * p[c];
      }
      std::copy(acc, acc + 4, &mid[(static_cast<size_t>(y) * w + x) * 4]);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const float* wt = &ty.weight[ty.offset[y]];
      for (int k = 0; k < ty.count[y]; ++k) {
        const float* p = &mid[(static_cast<size_t>(ty.first[y] + k) * w + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += wt[k] * p[c];
      }
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Alpha is settled first because it is the upper limit for the colours below.
      o[3] = static_cast<uint8_t>(std::clamp(std::lround(acc[3]), 0l, 255l));
      for (int c = 0; c < 3; ++c)
        o[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c]), 0l, static_cast<long>(o[3])));
    }
  return out;
}

// The result is a square as wide as the source's diagonal, so any angle fits: 30 x 40 gives 50 x
// 50, even for no turn. Positive angles turn clockwise, as rows run downwards.
Premul rotate(const Premul& src, float radians) {
  Premul out;
  if (src.empty()) return out;
  const int n = static_cast<int>(std::ceil(std::hypot(src.width, src.height)));
  out.width = out.height = n;
  out.rgba.assign(static_cast<size_t>(n) * n * 4, 0);
  const float cs = std::cos(radians), sn = std::sin(radians);
  const float ocx = n * 0.5f, ocy = n * 0.5f, scx = src.width * 0.5f, scy = src.height * 0.5f;
  // Reads outside the source count as transparent, which gives the turned edges a soft rim.
  auto texel = [&](int x, int y, int c) -> float {
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0.f;
    return src.rgba[(static_cast<size_t>(y) * src.width + x) * 4 + c];
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Inverse turn of the output pixel centre into the source, in pixel-centre coordinates.
      const float dx = x + 0.5f - ocx, dy = y + 0.5f - ocy;
      const float u = cs * dx + sn * dy + scx - 0.5f, v = -sn * dx + cs * dy + scy - 0.5f;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      // Index -1 is let through because its right or lower neighbour is still inside: u = -0.4
      // gives x0 = -1 and fx = 0.6, so column 0 counts for 60%.
      if (x0 < -1 || y0 < -1 || x0 >= src.width || y0 >= src.height) continue;
      const float fx = u - x0, fy = v - y0;
      uint8_t* o = &out.rgba[(static_cast<size_t>(y) * n + x) * 4];
      for (int c = 0; c < 4; ++c) {
        const float top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        const float bot = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        o[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bot * fy));
      }
      for (int c = 0; c < 3; ++c) o[c] = std::min(o[c], o[3]);
    }
  return out;
}

// Bounds the pixels of at least half alpha, so faint rims don't widen the box. The maxima are
// inclusive, hence the + 1.
eng::RectI opaque_bounds(const eng::Image& im) {
  int x0 = im.width, y0 = im.height, x1 = -1, y1 = -1;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y)[3] >= 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  // With no such pixel the whole picture is the answer, not an empty rectangle.
  if (x1 < 0) return {0, 0, im.width, im.height};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Takes the larger of the two ratios, so the picture fills the box and the excess hangs over
// equally on both sides. A 40 x 40 picture in a 100 x 50 box at (0, 0) scales by 2.5 to 100 x 100
// at (0, -25), so callers must expect positions outside the box.
eng::RectI cover_rect(eng::RectI box, int w, int h) {
  if (w <= 0 || h <= 0 || box.empty()) return {};
  const float s = std::max(static_cast<float>(box.w) / w, static_cast<float>(box.h) / h);
  const int cw = std::max(1, static_cast<int>(std::lround(w * s)));
  const int ch = std::max(1, static_cast<int>(std::lround(h * s)));
  const int cx = box.x + static_cast<int>(std::lround((box.w - cw) * 0.5f));
  const int cy = box.y + static_cast<int>(std::lround((box.h - ch) * 0.5f));
  return {cx, cy, cw, ch};
}

}  // namespace nailcanvas
