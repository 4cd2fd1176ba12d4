// Alpha outline tracing: marching squares with interpolated crossings over a zero-padded copy of
// the alpha channel, contour following with per-edge visit marks, then Douglas-Peucker.
//
// Index: cell tables | tracing | simplification
#include "engine/physics/outline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

// ---- cell tables ---------------------------------------------------------------------------
//
// A cell is the square between four neighbouring pixel centres (y down inside the tracer).
// Corners: TL, TR, BR, BL; the cell's case has bit 8 for TL, 4 for TR, 2 for BR, 1 for BL.
// Edges: Top, Right, Bottom, Left. Contours are walked with the solid side on the right
// (y down), which makes outer boundaries clockwise on screen and holes anticlockwise.

enum Corner { TL, TR, BR, BL };
enum Edge { Top, Right, Bottom, Left };

constexpr int kCornerBit[4] = {8, 4, 2, 1};
constexpr int kEdgeCorners[4][2] = {{TL, TR}, {TR, BR}, {BL, BR}, {TL, BL}};
constexpr float kCornerPos[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr float kEdgeMid[4][2] = {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
constexpr int kCornerEdges[4][2] = {{Top, Left}, {Top, Right}, {Right, Bottom}, {Bottom, Left}};
constexpr int kOpposite[4] = {Bottom, Left, Top, Right};
constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

struct CellTables {
  // exit[case][joined][entry]: the edge a contour entering through `entry` leaves by, or -1.
  // `joined` matters only for the two saddle cases: whether the two solid corners connect.
  std::array<std::array<std::array<int8_t, 4>, 2>, 16> exit;

  CellTables() {
    for (auto& a : exit)
      for (auto& b : a) b.fill(-1);
    for (int c = 0; c < 16; ++c) {
      auto solid = [c](int corner) { return (c & kCornerBit[corner]) != 0; };
      for (int joined = 0; joined < 2; ++joined) {
        std::vector<std::array<int, 2>> segments;
        int crossed[4], n = 0;
        for (int e = 0; e < 4; ++e)
          if (solid(kEdgeCorners[e][0]) != solid(kEdgeCorners[e][1])) crossed[n++] = e;
        if (n == 2) {
          segments.push_back({crossed[0], crossed[1]});
        } else if (n == 4) {
          // A saddle: cut off the solid corners when they stay apart, else the empty ones.
          for (int corner = 0; corner < 4; ++corner)
            if (solid(corner) != static_cast<bool>(joined))
              segments.push_back({kCornerEdges[corner][0], kCornerEdges[corner][1]});
        }
        for (auto [a, b] : segments) {
          const int solid_corner = solid(kEdgeCorners[a][0]) ? kEdgeCorners[a][0] : kEdgeCorners[a][1];
          const float dx = kEdgeMid[b][0] - kEdgeMid[a][0], dy = kEdgeMid[b][1] - kEdgeMid[a][1];
          const float cx = kCornerPos[solid_corner][0] - kEdgeMid[a][0];
          const float cy = kCornerPos[solid_corner][1] - kEdgeMid[a][1];
          // Right of (dx, dy) with y down is (-dy, dx).
          if (-dy * cx + dx * cy > 0)
            exit[c][joined][a] = static_cast<int8_t>(b);
          else
            exit[c][joined][b] = static_cast<int8_t>(a);
        }
      }
    }
  }
};

const CellTables& tables() {
  static const CellTables t;
  return t;
}

// ---- tracing -------------------------------------------------------------------------------

struct Grid {
  int w = 0, h = 0;            // samples, including the one-sample empty border
  // w * h samples: bit 0 is solid; bits 1..4 mark the entry edges already walked of the cell
  // whose top-left corner this sample is (kept here to spare a second grid).
  std::vector<uint8_t> solid;
  const Image* image = nullptr;
  RectI region;
  float level = 127.5f;        // iso level between the last empty and the first solid alpha

  // Alpha of sample (i, j): pixel (i - 1, j - 1) of the region, 0 on the border.
  float alpha(int i, int j) const {
    if (i < 1 || j < 1 || i > region.w || j > region.h) return 0;
    return image->at(region.x + i - 1, region.y + j - 1)[3];
  }
  int case_at(int i, int j) const {
    const size_t r0 = static_cast<size_t>(j) * w + i, r1 = r0 + w;
    return (solid[r0] & 1) << 3 | (solid[r0 + 1] & 1) << 2 | (solid[r1 + 1] & 1) << 1 | (solid[r1] & 1);
  }
  uint8_t& visits(int i, int j) { return solid[static_cast<size_t>(j) * w + i]; }
  bool joined(int i, int j) const {
    const float centre = (alpha(i, j) + alpha(i + 1, j) + alpha(i, j + 1) + alpha(i + 1, j + 1)) * 0.25f;
    return centre >= level;
  }
  // Where the outline crosses `edge` of cell (i, j), in sample coordinates (y down).
  Vec2 crossing(int i, int j, int edge) const {
    const int c0 = kEdgeCorners[edge][0], c1 = kEdgeCorners[edge][1];
    const int x0 = i + static_cast<int>(kCornerPos[c0][0]), y0 = j + static_cast<int>(kCornerPos[c0][1]);
    const int x1 = i + static_cast<int>(kCornerPos[c1][0]), y1 = j + static_cast<int>(kCornerPos[c1][1]);
    const float a0 = alpha(x0, y0), a1 = alpha(x1, y1);
    const float t = std::clamp((level - a0) / (a1 - a0), 0.f, 1.f);
    return {static_cast<float>(x0) + static_cast<float>(x1 - x0) * t,
            static_cast<float>(y0) + static_cast<float>(y1 - y0) * t};
  }
};

uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

float signed_area(const std::vector<Vec2>& ring) {
  double a = 0;
  for (size_t i = 0, n = ring.size(); i < n; ++i) {
    const Vec2 p = ring[i], q = ring[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(a * 0.5);
}

Outline trace_outline(const Image& image, const OutlineOptions& options) {
  return trace_outline(image, RectI{0, 0, image.width, image.height}, options);
}

Outline trace_outline(const Image& image, const RectI& region_in, const OutlineOptions& options) {
  Outline out;
  const RectI region = region_in.clipped(image.width, image.height);
  if (region.empty()) return out;
  const int threshold = std::clamp(options.alpha_threshold, 1, 255);

  Grid g;
  g.w = region.w + 2;
  g.h = region.h + 2;
  g.image = &image;
  g.region = region;
  g.level = threshold - 0.5f;
  // Extra zero bytes at the end let the scan below read eight samples past any cell.
  g.solid.assign(static_cast<size_t>(g.w) * g.h + 8, 0);
  uint8_t* solid = g.solid.data();
  // Pixels read as little-endian words have alpha in the top byte, so px >= threshold << 24
  // tests the alpha alone. Four pixels make one four-byte store: this pass reads every pixel of
  // the region and dominates the cost of a trace.
  static_assert(std::endian::native == std::endian::little, "the mask pass reads RGBA8 as little-endian words");
  const uint32_t min_alpha = static_cast<uint32_t>(threshold) << 24;
  for (int y = 0; y < region.h; ++y) {
    const uint8_t* src = image.at(region.x, region.y + y);
    uint8_t* row = solid + static_cast<size_t>(y + 1) * g.w + 1;
    int x = 0;
    for (; x + 4 <= region.w; x += 4) {
      uint32_t px[4];
      std::memcpy(px, src + static_cast<size_t>(x) * 4, sizeof px);
      const uint32_t m = static_cast<uint32_t>(px[0] >= min_alpha) | static_cast<uint32_t>(px[1] >= min_alpha) << 8 |
                         static_cast<uint32_t>(px[2] >= min_alpha) << 16 | static_cast<uint32_t>(px[3] >= min_alpha) << 24;
      std::memcpy(row + x, &m, sizeof m);
    }
    for (; x < region.w; ++x) row[x] = src[static_cast<size_t>(x) * 4 + 3] >= threshold;
  }

  const CellTables& t = tables();
  const int cells_w = g.w - 1, cells_h = g.h - 1;
  std::vector<Vec2> ring, best;
  float best_area = 0;
  const size_t max_steps = static_cast<size_t>(cells_w) * cells_h * 2 + 4;

  for (int j = 0; j < cells_h; ++j) {
    const uint8_t* r0 = solid + static_cast<size_t>(j) * g.w;
    const uint8_t* r1 = r0 + g.w;
    for (int i = 0; i < cells_w; ++i) {
      // Skip eight cells at a time while all their corners agree (inside or outside the shape).
      while (i + 8 <= cells_w) {
        const uint64_t a = load8(r0 + i);
        if ((a ^ load8(r0 + i + 1)) | (a ^ load8(r1 + i)) | (a ^ load8(r1 + i + 1))) break;
        i += 8;
      }
      if (i >= cells_w) break;
      const int c = g.case_at(i, j);
      if (c == 0 || c == 15) continue;
      for (int entry = 0; entry < 4; ++entry) {
        const bool joined0 = (c == 5 || c == 10) && g.joined(i, j);
        if (t.exit[c][joined0][entry] < 0 || (g.visits(i, j) >> (entry + 1) & 1)) continue;
        // Follow the contour until it comes back to this cell edge.
        ring.clear();
        int ci = i, cj = j, e = entry;
        for (size_t step = 0; step < max_steps; ++step) {
          uint8_t& v = g.visits(ci, cj);
          if (v >> (e + 1) & 1) break;
          v |= static_cast<uint8_t>(2 << e);
          ring.push_back(g.crossing(ci, cj, e));
          const int cc = g.case_at(ci, cj);
          const bool joined = (cc == 5 || cc == 10) && g.joined(ci, cj);
          const int x = t.exit[cc][joined][e];
          if (x < 0) break;  // cannot happen with consistent tables; stops a broken walk
          ci += kStep[x][0];
          cj += kStep[x][1];
          e = kOpposite[x];
        }
        if (ring.size() < 3) continue;
        // Sample coordinates -> region pixels with y up. Outer boundaries come out clockwise.
        for (Vec2& p : ring) p = {p.x - 0.5f, static_cast<float>(region.h) - (p.y - 0.5f)};
        const float area = signed_area(ring);
        if (area < 0) ++out.islands;
        if (-area > best_area) {
          best_area = -area;
          best.swap(ring);
        }
      }
    }
  }
  if (best.empty()) return out;
  std::reverse(best.begin(), best.end());
  out.traced_points = static_cast<int>(best.size());
  out.points = simplify_ring(best, options.tolerance_px);
  return out;
}

// ---- simplification ------------------------------------------------------------------------

namespace {
float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a, ap = p - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float s = len2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0.f;
  s = std::clamp(s, 0.f, 1.f);
  return (p - (a + ab * s)).length();
}
}  // namespace

std::vector<Vec2> simplify_ring(const std::vector<Vec2>& ring, float tolerance) {
  const size_t n = ring.size();
  if (n <= 3) return ring;
  // Both anchors are kept whatever happens, so take two that are surely corners: the lowest of
  // the leftmost vertices (on the convex hull) and the vertex farthest from it. Work on the ring
  // rotated to start at the first anchor.
  size_t first = 0;
  for (size_t i = 1; i < n; ++i)
    if (ring[i].x < ring[first].x || (ring[i].x == ring[first].x && ring[i].y < ring[first].y)) first = i;
  std::vector<Vec2> rotated(n + 1);
  std::rotate_copy(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(first), ring.end(), rotated.begin());
  rotated[n] = rotated[0];
  auto at = [&](size_t i) -> const Vec2& { return rotated[i]; };
  size_t far = 0;
  float far_d = -1;
  for (size_t i = 1; i < n; ++i) {
    const float d = (at(i) - at(0)).length();
    if (d > far_d) {
      far_d = d;
      far = i;
    }
  }
  std::vector<uint8_t> keep(n, 0);
  keep[0] = keep[far] = 1;
  std::vector<std::pair<size_t, size_t>> stack{{0, far}, {far, n}};  // index n is vertex 0 again
  while (!stack.empty()) {
    const auto [s, e] = stack.back();
    stack.pop_back();
    if (e <= s + 1) continue;
    const Vec2 a = at(s), ab = at(e) - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float inv_len2 = len2 > 0 ? 1.f / len2 : 0.f;
    size_t k = s;
    float dmax2 = -1;
    for (size_t i = s + 1; i < e; ++i) {
      // Squared distance to the segment a..b.
      const Vec2 ap = at(i) - a;
      const float u = std::clamp((ap.x * ab.x + ap.y * ab.y) * inv_len2, 0.f, 1.f);
      const float dx = ap.x - ab.x * u, dy = ap.y - ab.y * u;
      const float d2 = dx * dx + dy * dy;
      if (d2 > dmax2) {
        dmax2 = d2;
        k = i;
      }
    }
    if (dmax2 > tolerance * tolerance) {
      keep[k] = 1;
      stack.push_back({s, k});
      stack.push_back({k, e});
    }
  }
  std::vector<Vec2> out;
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(at(i));
  if (out.size() < 3) {
    // A sliver thinner than the tolerance: keep the vertex farthest from the chord.
    size_t k = 1;
    float dmax = -1;
    for (size_t i = 1; i < n; ++i) {
      const float d = distance_to_segment(at(i), at(0), at(far));
      if (i != far && d > dmax) {
        dmax = d;
        k = i;
      }
    }
    out = {at(0), at(std::min(k, far)), at(std::max(k, far))};
  }
  return out;
}

}  // namespace eng
