// Sprite geometry: one quad for simple and sized sprites, a 4 x 4 vertex grid for nine-slice,
// all pushed through the object's world matrix into the draw list.
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }

// The 2D part of a world matrix: what an orthographic camera looking along z sees.
struct Affine2 {
  float a, b, c, d, tx, ty;  // x' = a x + c y + tx, y' = b x + d y + ty
  explicit Affine2(const Mat4& m) : a(m.m[0]), b(m.m[1]), c(m.m[4]), d(m.m[5]), tx(m.m[12]), ty(m.m[13]) {}
  Vec2 apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};

}  // namespace

Vec2 SpriteRenderer::world_size() const {
  if (draw_mode != DrawMode::Simple && (size.x != 0 || size.y != 0)) return size;
  return sprite ? sprite->world_size() : Vec2{};
}

void SpriteRenderer::local_rect(Vec2& bottom_left, Vec2& top_right) const {
  const Vec2 s = world_size();
  const Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
  bottom_left = {-pivot.x * s.x, -pivot.y * s.y};
  top_right = {bottom_left.x + s.x, bottom_left.y + s.y};
  if (flip_x) {
    const float l = -top_right.x, r = -bottom_left.x;
    bottom_left.x = l;
    top_right.x = r;
  }
  if (flip_y) {
    const float b = -top_right.y, t = -bottom_left.y;
    bottom_left.y = b;
    top_right.y = t;
  }
}

Bounds SpriteRenderer::bounds() const {
  Vec2 bl, tr;
  local_rect(bl, tr);
  const Mat4 m = transform().world_matrix();
  const Vec3 corners[4] = {m.transform_point({bl.x, bl.y, 0}), m.transform_point({tr.x, bl.y, 0}),
                           m.transform_point({tr.x, tr.y, 0}), m.transform_point({bl.x, tr.y, 0})};
  Vec3 lo = corners[0], hi = corners[0];
  for (const Vec3& p : corners) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool SpriteRenderer::contains_world_point(Vec2 p) const {
  Vec2 bl, tr;
  local_rect(bl, tr);
  const Vec3 local = transform().inverse_transform_point({p.x, p.y, transform().position().z});
  return local.x >= bl.x && local.x <= tr.x && local.y >= bl.y && local.y <= tr.y;
}

void SpriteRenderer::draw(DrawList& out) const {
  if (!sprite || !sprite->texture || sprite->rect.empty()) return;
  const Sprite& sp = *sprite;
  Texture& tex = *sp.texture;
  if (tex.width() <= 0 || tex.height() <= 0) return;
  const Mat4 m = transform().world_matrix();
  const Affine2 xf(m);
  out.begin(&tex, sorting_layer, order, m.m[14]);

  const Vec2 s = world_size();
  const float fx = flip_x ? -1.f : 1.f, fy = flip_y ? -1.f : 1.f;
  const float x0 = -sp.pivot.x * s.x, y0 = -sp.pivot.y * s.y;
  const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
  const RectI& r = sp.rect;
  const uint8_t cr = to_byte(color.r), cg = to_byte(color.g), cb = to_byte(color.b), ca = to_byte(color.a);

  // Grid lines along x and y (local units, from the left / bottom) with their texture coordinates.
  float xs[4], ys[4], us[4], vs[4];
  int n = 2;
  xs[0] = x0;
  ys[0] = y0;
  us[0] = static_cast<float>(r.x) / tw;
  vs[0] = static_cast<float>(r.y + r.h) / th;  // bottom of the rect: its last row
  const bool sliced = draw_mode == DrawMode::Sliced && sp.has_border();
  if (sliced) {
    n = 4;
    const float ppu = sp.ppu > 0 ? sp.ppu : 1.f;
    float l = sp.border[0] / ppu, b = sp.border[1] / ppu, rt = sp.border[2] / ppu, t = sp.border[3] / ppu;
    // Borders wider than the drawn size shrink together so the corners never overlap.
    if (l + rt > std::fabs(s.x) && l + rt > 0) {
      const float k = std::fabs(s.x) / (l + rt);
      l *= k;
      rt *= k;
    }
    if (b + t > std::fabs(s.y) && b + t > 0) {
      const float k = std::fabs(s.y) / (b + t);
      b *= k;
      t *= k;
    }
    xs[1] = x0 + l;
    xs[2] = x0 + s.x - rt;
    xs[3] = x0 + s.x;
    ys[1] = y0 + b;
    ys[2] = y0 + s.y - t;
    ys[3] = y0 + s.y;
    us[1] = (static_cast<float>(r.x) + sp.border[0]) / tw;
    us[2] = (static_cast<float>(r.x + r.w) - sp.border[2]) / tw;
    us[3] = static_cast<float>(r.x + r.w) / tw;
    vs[1] = (static_cast<float>(r.y + r.h) - sp.border[1]) / th;
    vs[2] = (static_cast<float>(r.y) + sp.border[3]) / th;
    vs[3] = static_cast<float>(r.y) / th;
  } else {
    xs[1] = x0 + s.x;
    ys[1] = y0 + s.y;
    us[1] = static_cast<float>(r.x + r.w) / tw;
    vs[1] = static_cast<float>(r.y) / th;
  }

  DrawVertex* v = out.vertices(static_cast<uint32_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const Vec2 p = xf.apply(xs[i] * fx, ys[j] * fy);
      v[j * n + i] = {p.x, p.y, us[i], vs[j], cr, cg, cb, ca};
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const auto k = static_cast<uint32_t>(j * n + i);
      const auto row = static_cast<uint32_t>(n);
      out.index(k, k + 1, k + row + 1);
      out.index(k, k + row + 1, k + row);
    }
  ++out.quad_count;
}

}  // namespace eng
