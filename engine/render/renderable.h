// What the renderer draws: components that add world-space triangles to a DrawList each time a
// camera renders. SpriteRenderer and ParticleEmitter derive from Renderable; the renderer sorts
// the list (sorting layer, order, then farther z first) and turns it into SDL draw calls.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace eng {

// One corner of a triangle: world position (x, y), texture coordinates (0..1 across the whole
// texture, v = 0 at the top row) and a colour in 0..255.
struct DrawVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Triangles of one renderable that share one texture and one sort key.
struct DrawItem {
  Texture* texture = nullptr;  // none: untextured, vertex colours only
  int sorting_layer = 0;
  int order = 0;
  float z = 0;          // world z of the renderable's origin: smaller is nearer, drawn later
  uint32_t sequence = 0;  // collection order, breaks ties so the picture is stable
  uint32_t first_vertex = 0, vertex_count = 0;
  uint32_t first_index = 0, index_count = 0;
};

// Geometry collected for one camera. Indices are relative to the item's first vertex.
class DrawList {
 public:
  void clear();
  // Starts an item; the vertices and indices added until the next begin belong to it.
  DrawItem& begin(Texture* texture, int sorting_layer, int order, float z);
  // Appends a quad: corners in counter-clockwise order starting at the bottom-left.
  void quad(const DrawVertex& bl, const DrawVertex& br, const DrawVertex& tr, const DrawVertex& tl);
  // Appends `n` vertices and returns them for filling; add their triangles with index().
  DrawVertex* vertices(uint32_t n);
  void index(uint32_t a, uint32_t b, uint32_t c);

  std::vector<DrawItem> items;
  std::vector<DrawVertex> verts;
  std::vector<uint32_t> indices;  // relative to the owning item's first_vertex
  int quad_count = 0;             // sprites and particles added (a sliced sprite counts once)
};

class Renderable : public Component {
 public:
  int sorting_layer = 0;
  int order = 0;  // within a sorting layer, higher draws on top

  // Adds this frame's geometry in world space. Called only while active and enabled, once per
  // camera that sees the object's layer. Must not change state.
  virtual void draw(DrawList& out) const = 0;
};

}  // namespace eng
