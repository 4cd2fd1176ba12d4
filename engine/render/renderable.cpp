// The draw list that renderables fill for each camera.
#include "engine/render/renderable.h"

namespace eng {

void DrawList::clear() {
  items.clear();
  verts.clear();
  indices.clear();
  quad_count = 0;
}

// The item's ranges start empty at the current ends of verts and indices. The returned reference
// holds only until the next begin, which may reallocate items.
DrawItem& DrawList::begin(Texture* texture, int sorting_layer, int order, float z) {
  DrawItem it;
  it.texture = texture;
  it.sorting_layer = sorting_layer;
  it.order = order;
  it.z = z;
  it.sequence = static_cast<uint32_t>(items.size());
  it.first_vertex = static_cast<uint32_t>(verts.size());
  it.first_index = static_cast<uint32_t>(indices.size());
  items.push_back(it);
  return items.back();
}

// Needs an item opened by begin. The pointer holds only until verts grows again, so fill it before
// adding more.
DrawVertex* DrawList::vertices(uint32_t n) {
  const size_t at = verts.size();
  verts.resize(at + n);
  items.back().vertex_count += n;
  return verts.data() + at;
}

void DrawList::index(uint32_t a, uint32_t b, uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
  items.back().index_count += 3;
}

void DrawList::quad(const DrawVertex& bl, const DrawVertex& br, const DrawVertex& tr, const DrawVertex& tl) {
  // Read before vertices() raises the count: an item's second quad gets base 4, hence indices 4,
  // 5, 6 and 4, 6, 7.
  const uint32_t base = items.back().vertex_count;
  DrawVertex* v = vertices(4);
  v[0] = bl;
  v[1] = br;
  v[2] = tr;
  v[3] = tl;
  index(base, base + 1, base + 2);
  index(base, base + 2, base + 3);
  ++quad_count;
}

}  // namespace eng
