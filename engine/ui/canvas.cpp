// The canvas: its size in reference pixels, the walk over its object tree that draws images and
// finds the element under a point, clipped by every scrolling list on the way.
#include "engine/ui/canvas.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_walk.h"
#include "engine/ui/press.h"
#include "engine/ui/scroll_list.h"

namespace eng::ui {
namespace {

// Visits every shown object under `go` (parents before children, siblings in order) with its
// placement, the clip (canvas units) that holds it and the tint of held buttons above it. A nested
// canvas is its own and is skipped.
template <class Visit>
void walk(const GameObject& go, const Placement& placed, const Rect& clip, Color tint, Visit& visit) {
  // The tint is passed by value, so it reaches this object and its subtree but not its siblings.
  // held() turns false once the press becomes a scroll, which drops the tint in the middle of the
  // touch.
  if (const Button* b = go.get<Button>(); b && b->enabled() && b->held()) tint = tint * b->pressed_tint;
  visit(go, placed, clip, tint);
  const ScrollList* list = go.get<ScrollList>();
  // A list clips its children, not itself: visit() above still got the outer clip. Nested lists
  // narrow the clip step by step, and a disabled list leaves it as it was.
  const Rect inner = list && list->enabled() ? clip.intersect(placed.in_canvas()) : clip;
  for (const Transform* t : go.transform.children()) {
    const GameObject& child = t->game_object();
    // active_self() is enough here, because a hidden parent has already ended the walk above its
    // children.
    if (!child.active_self() || child.get<Canvas>()) continue;
    walk(child, detail::place_object(child, placed), inner, tint, visit);
  }
}

// Clamping comes before the cast, since a tinted 1.2 would otherwise become 306 and wrap to 50. A
// channel of 0.8 gives 204.
uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }

// A sprite's rect shrunk to the sprite's aspect, centred.
Rect fit_aspect(Rect r, const Sprite& s) {
  // Both divisions below need non-zero heights, so an empty sprite or rect is returned unchanged.
  if (s.rect.w <= 0 || s.rect.h <= 0 || r.empty()) return r;
  const float want = static_cast<float>(s.rect.w) / static_cast<float>(s.rect.h);
  const Vec2 c = r.center();
  float w = r.width(), h = r.height();
  // A rect wider than the sprite's aspect keeps its height, otherwise it keeps its width: a
  // 200x100 sprite in a 300x300 rect has want = 2 and becomes 300x150.
  if (w / h > want)
    w = h * want;
  else
    h = w / want;
  return {{c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}};
}

struct Drawer {
  DrawList& out;
  float k;     // screen pixels per reference pixel
  Vec2 half;   // half the canvas size: canvas origin to the screen's bottom-left

  void operator()(const GameObject& go, const Placement& placed, const Rect& clip, const Color& tint) const {
    const Image* im = go.get<Image>();
    if (!im || !im->enabled()) return;
    const Sprite* sp = im->sprite.get();
    Texture* tex = nullptr;
    if (sp) {
      tex = sp->texture.get();
      // A sprite without a usable texture draws nothing, rather than falling back to the plain
      // rect of an image that has no sprite. The texture's size is a divisor below.
      if (!tex || sp->rect.empty() || tex->width() <= 0 || tex->height() <= 0) return;
    }
    Rect r = placed.in_canvas();
    if (sp && im->preserve_aspect) r = fit_aspect(r, *sp);
    // Tested before begin(), so an image wholly outside its clip leaves the draw list and
    // quad_count alone.
    if (r.empty() || r.intersect(clip).empty()) return;

    // Grid lines across (x) and up (y) with their texture coordinates (v = 0 at the top row).
    float xs[4] = {r.min.x, r.max.x}, ys[4] = {r.min.y, r.max.y};
    float us[4] = {0, 1}, vs[4] = {1, 0};
    int n = 2;
    if (sp) {
      const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
      const RectI& t = sp->rect;
      us[0] = static_cast<float>(t.x) / tw;
      us[1] = static_cast<float>(t.x + t.w) / tw;
      // The sprite's rect counts rows downwards from the top while ys runs upwards, so the bottom
      // edge takes the larger v: y = 64, h = 32 in a texture 256 high gives 0.375 at the bottom
      // and 0.25 at the top.
      vs[0] = static_cast<float>(t.y + t.h) / th;
      vs[1] = static_cast<float>(t.y) / th;
      if (im->sliced && sp->has_border()) {
        n = 4;
        // The absolute value keeps border widths positive when an object is mirrored by a negative
        // scale.
        const float bx = im->border_scale * std::fabs(placed.scale.x), by = im->border_scale * std::fabs(placed.scale.y);
        float l = sp->border[0] * bx, b = sp->border[1] * by, rt = sp->border[2] * bx, tp = sp->border[3] * by;
        // Borders wider than the rect shrink together so the corners never overlap.
        if (l + rt > r.width()) {
          // With borders 60 and 40 in a width of 50, s is 0.5 and they become 30 and 20. The
          // middle column is then left without width and the cell loop skips it.
          const float s = r.width() / (l + rt);
          l *= s;
          rt *= s;
        }
        if (b + tp > r.height()) {
          const float s = r.height() / (b + tp);
          b *= s;
          tp *= s;
        }
        xs[3] = r.max.x;
        xs[1] = r.min.x + l;
        xs[2] = r.max.x - rt;
        ys[3] = r.max.y;
        ys[1] = r.min.y + b;
        ys[2] = r.max.y - tp;
        // The far edge has to move to slot 3 before slot 1 is overwritten. Texture borders stay in
        // texture pixels; only the canvas borders above are scaled.
        us[3] = us[1];
        us[1] = (static_cast<float>(t.x) + sp->border[0]) / tw;
        us[2] = (static_cast<float>(t.x + t.w) - sp->border[2]) / tw;
        vs[3] = vs[1];
        vs[1] = (static_cast<float>(t.y + t.h) - sp->border[1]) / th;
        vs[2] = (static_cast<float>(t.y) + sp->border[3]) / th;
      }
    }

    const Color c = im->color * tint;
    const uint8_t cr = to_byte(c.r), cg = to_byte(c.g), cb = to_byte(c.b), ca = to_byte(c.a);
    out.begin(tex, 0, 0, 0);
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        // One cell, cut to the clip with its texture coordinates cut in proportion.
        const float x0 = std::max(xs[i], clip.min.x), x1 = std::min(xs[i + 1], clip.max.x);
        const float y0 = std::max(ys[j], clip.min.y), y1 = std::min(ys[j + 1], clip.max.y);
        // Skips cells outside the clip as well as those squeezed to nothing.
        if (!(x1 > x0) || !(y1 > y0)) continue;
        const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
        // Interpolates over the uncut cell, so clipping crops the picture instead of squashing it:
        // a cell from 0 to 100 with u from 0 to 0.5, cut at x = 40, starts at u = 0.2.
        auto u = [&](float x) { return w > 0 ? us[i] + (us[i + 1] - us[i]) * (x - xs[i]) / w : us[i]; };
        auto v = [&](float y) { return h > 0 ? vs[j] + (vs[j + 1] - vs[j]) * (y - ys[j]) / h : vs[j]; };
        const float sx0 = (x0 + half.x) * k, sx1 = (x1 + half.x) * k;
        const float sy0 = (y0 + half.y) * k, sy1 = (y1 + half.y) * k;
        DrawVertex* q = out.vertices(4);
        q[0] = {sx0, sy0, u(x0), v(y0), cr, cg, cb, ca};
        q[1] = {sx1, sy0, u(x1), v(y0), cr, cg, cb, ca};
        q[2] = {sx1, sy1, u(x1), v(y1), cr, cg, cb, ca};
        q[3] = {sx0, sy1, u(x0), v(y1), cr, cg, cb, ca};
        // Indices count from the current item's first vertex, and its count already includes the
        // four just added.
        const uint32_t base = out.items.back().vertex_count - 4;
        out.index(base, base + 1, base + 2);
        out.index(base, base + 2, base + 3);
      }
    // Counts images, not cells: a sliced image adds one however many of its nine cells show.
    ++out.quad_count;
  }
};

// Shares the drawing walk, so pressing and drawing agree on order and clipping. It never stops at
// the first match, because a later one lies on top.
struct Finder {
  Vec2 at;  // canvas units
  const GameObject* hit = nullptr;

  void operator()(const GameObject& go, const Placement& placed, const Rect& clip, const Color&) {
    bool takes = false;
    if (const Button* b = go.get<Button>(); b && b->enabled()) takes = true;
    if (const ScrollList* l = go.get<ScrollList>(); l && l->enabled()) takes = true;
    if (const Image* im = go.get<Image>(); im && im->enabled() && im->takes_presses) takes = true;
    if (takes && placed.in_canvas().intersect(clip).contains(at)) hit = &go;  // later draws on top
  }
};

Rect unbounded() { return {{-1e30f, -1e30f}, {1e30f, 1e30f}}; }

}  // namespace

Vec2 Canvas::size_for(int screen_width, int screen_height) {
  // A dimension of zero or less counts as 1, which keeps the division defined.
  const float h = static_cast<float>(std::max(screen_height, 1));
  return {kReferenceHeight * static_cast<float>(std::max(screen_width, 1)) / h, kReferenceHeight};
}

Vec2 Canvas::size() const { return size_for(Screen::width(), Screen::height()); }

Placement Canvas::placement_for(int screen_width, int screen_height) {
  const Vec2 half = size_for(screen_width, screen_height) * 0.5f;
  return {{{-half.x, -half.y}, {half.x, half.y}}, {0, 0}, {1, 1}};
}

Placement Canvas::placement() const { return placement_for(Screen::width(), Screen::height()); }

Vec2 Canvas::screen_to_canvas(Vec2 screen) const {
  const float k = scale_for(Screen::height());
  // On a 1080x1920 screen k is 1.5, so pixel (0, 0) maps to (-360, -640) and (540, 960) to the
  // origin.
  return screen * (1 / k) - size() * 0.5f;
}

Vec2 Canvas::canvas_to_screen(Vec2 canvas) const {
  return (canvas + size() * 0.5f) * scale_for(Screen::height());
}

GameObject* Canvas::element_at(Vec2 screen) const {
  if (!is_active_and_enabled()) return nullptr;
  Finder find{screen_to_canvas(screen)};
  walk(game_object(), placement(), unbounded(), Color::white(), find);
  return const_cast<GameObject*>(find.hit);
}

void Canvas::draw_overlay(DrawList& out, int width, int height) const {
  // Uses the size passed in rather than Screen's, so the layout fits the target being drawn.
  Drawer draw{out, scale_for(height), size_for(width, height) * 0.5f};
  walk(game_object(), placement_for(width, height), unbounded(), Color::white(), draw);
}

std::optional<Vec2> tap_point(const GameObject& object) {
  if (!object.get<RectTransform>() || !object.active_in_hierarchy()) return std::nullopt;
  std::vector<const GameObject*> chain;  // from the object up to, not including, its canvas
  const Canvas* canvas = nullptr;
  for (const GameObject* go = &object; go; go = go->parent()) {
    if ((canvas = go->get<Canvas>())) break;
    chain.push_back(go);
  }
  // The chain is empty when the object is itself the canvas.
  if (!canvas || !canvas->is_active_and_enabled() || chain.empty()) return std::nullopt;
  Placement placed = canvas->placement();
  Rect clip = unbounded();
  // Runs from the outermost object inwards, since each placement depends on its parent's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    placed = detail::place_object(**it, placed);
    // Stops before the object's own list could clip it, as in walk().
    if (*it == &object) break;
    if (const ScrollList* l = (*it)->get<ScrollList>(); l && l->enabled()) clip = clip.intersect(placed.in_canvas());
  }
  // If a list hides all but the first 120 units of a 200 wide item, the point lies 60 units in.
  // Elements drawn over the object are not considered.
  const Rect shown = placed.in_canvas().intersect(clip);
  if (shown.empty()) return std::nullopt;
  return canvas->canvas_to_screen(shown.center());
}

void Canvas::on_enable() { press::add_canvas(*this); }
// If this canvas holds the press, it is dropped without a tap and a running drag is ended.
void Canvas::on_disable() { press::remove_canvas(*this); }
// Does nothing unless this canvas took the current press, so several canvases can update in the
// same frame.
void Canvas::update() { press::follow(*this); }

}  // namespace eng::ui
