// The SDL side of drawing: GPU copies of textures and render textures, the frame texture that
// cameras without a target draw into, collection and sorting of renderables, batched
// SDL_RenderGeometry submission, present and read-back.
//
// Index: GPU copies | creation | frame | cameras | read-back
#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/edge_bleed.h"
#include "engine/render/overlay.h"
#include "engine/render/png.h"
#include "engine/render/render_texture.h"

namespace eng {

// One SDL texture made by a renderer for a Texture or a RenderTexture.
struct Renderer::Gpu {
  SDL_Texture* tex = nullptr;
  Renderer* owner = nullptr;
  Texture* texture = nullptr;         // set for a Texture's copy
  RenderTexture* target = nullptr;    // set for a render texture
  int w = 0, h = 0;
  // A texture's copy: every texel had alpha 255 when sent (kept conservatively: a partial update
  // can only clear it); such a picture drawn at full alpha needs no blending, the result is the
  // same and the cost lower. A render texture's: it was last cleared to an opaque colour, so every
  // pixel is opaque whatever is blended over it.
  bool opaque = false;
  // A texture's copy: the texels with any alpha lie inside this rectangle (kept conservatively:
  // a partial update can only grow it); empty when none has.
  RectI visible;
  double last_drawn = 0;  // the renderer's clock when a draw last asked for this copy
  // Mirrored copies (index: SDL_RendererFlip bits) for the software backend's blits: its flipped
  // blit rotates through temporary surfaces and costs as much as the triangles it replaces.
  SDL_Texture* mirror[4] = {nullptr, nullptr, nullptr, nullptr};
  void drop_mirrors() {
    for (SDL_Texture*& m : mirror) {
      if (m) SDL_DestroyTexture(m);
      m = nullptr;
    }
  }
};

namespace {

// Screen pixels of triangle area times the larger of the texture's sides (or 256 for colours)
// that SDL's software rasteriser is given at most: a quarter of what its 32-bit fixed point holds
// (2^31 / 8, since its doubled area counts two fraction bits).
constexpr double kSoftwareAreaBudget = static_cast<double>(1u << 31) / 8.0 / 4.0;

std::vector<Renderer*>& live_renderers() {
  static std::vector<Renderer*> v;
  return v;
}

// Quads of at least this many pixels go to the software backend as blits: SDL's triangle
// rasteriser divides twice per pixel, its blitters do not; smaller quads stay in their batch.
constexpr double kCopyMinPixels = 2048;

bool all_opaque(const Image& im, const RectI& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* p = im.at(r.x, y) + 3;
    for (int x = 0; x < r.w; ++x, p += 4)
      if (*p != 255) return false;
  }
  return true;
}

// The smallest rectangle of `r` holding every texel of `im` with alpha above 0 (empty if none).
RectI visible_box(const Image& im, const RectI& r) {
  int x0 = r.x + r.w, x1 = r.x - 1, y0 = r.y + r.h, y1 = r.y - 1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* p = im.at(r.x, y) + 3;
    for (int x = r.x; x < r.x + r.w; ++x, p += 4)
      if (*p) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = y;
      }
  }
  return x1 < x0 ? RectI{} : RectI{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Cuts the quad of vertices xy/uv[0..3] (one colour, corners of a texture rectangle, a
// parallelogram on screen) down to the part of its texture rectangle within one texel of the
// visible texels `vis` of a tw x th texture. Beyond that margin linear filtering reads only
// transparent texels, so the quad draws the same picture over fewer pixels. Any other quad is
// left as it is. False when nothing of the quad is visible.
bool trim_quad(float* xy, float* uv, const uint32_t* rgba, const RectI& vis, int tw, int th) {
  if (vis.empty()) return false;
  for (int k = 1; k < 4; ++k)
    if (rgba[k] != rgba[0]) return true;
  float u0 = uv[0], u1 = uv[0], v0 = uv[1], v1 = uv[1];
  for (int k = 1; k < 4; ++k) {
    u0 = std::min(u0, uv[2 * k]);
    u1 = std::max(u1, uv[2 * k]);
    v0 = std::min(v0, uv[2 * k + 1]);
    v1 = std::max(v1, uv[2 * k + 1]);
  }
  if (!(u1 > u0 && v1 > v0)) return true;
  int corner_of[4] = {-1, -1, -1, -1};  // index: right + 2 * bottom (in texture space)
  for (int k = 0; k < 4; ++k) {
    const float u = uv[2 * k], v = uv[2 * k + 1];
    if ((u != u0 && u != u1) || (v != v0 && v != v1)) return true;
    const int c = (u == u1) + 2 * (v == v1);
    if (corner_of[c] >= 0) return true;
    corner_of[c] = k;
  }
  const float* a = &xy[2 * corner_of[0]];
  const float* b = &xy[2 * corner_of[1]];
  const float* c = &xy[2 * corner_of[2]];
  const float* d = &xy[2 * corner_of[3]];
  const double ex = b[0] - a[0], ey = b[1] - a[1], fx = c[0] - a[0], fy = c[1] - a[1];
  const double scale = std::max({std::fabs(ex), std::fabs(ey), std::fabs(fx), std::fabs(fy), 1.0});
  if (std::fabs(a[0] + ex + fx - d[0]) > 1e-4 * scale || std::fabs(a[1] + ey + fy - d[1]) > 1e-4 * scale) return true;
  const float nu0 = std::max(u0, static_cast<float>(vis.x - 1) / static_cast<float>(tw));
  const float nu1 = std::min(u1, static_cast<float>(vis.x + vis.w + 1) / static_cast<float>(tw));
  const float nv0 = std::max(v0, static_cast<float>(vis.y - 1) / static_cast<float>(th));
  const float nv1 = std::min(v1, static_cast<float>(vis.y + vis.h + 1) / static_cast<float>(th));
  if (!(nu1 > nu0 && nv1 > nv0)) return false;
  if (nu0 == u0 && nu1 == u1 && nv0 == v0 && nv1 == v1) return true;
  const double ax = a[0], ay = a[1];
  for (int k = 0; k < 4; ++k) {
    const float nu = uv[2 * k] == u0 ? nu0 : nu1, nv = uv[2 * k + 1] == v0 ? nv0 : nv1;
    const double s = (static_cast<double>(nu) - u0) / (static_cast<double>(u1) - u0);
    const double t = (static_cast<double>(nv) - v0) / (static_cast<double>(v1) - v0);
    xy[2 * k] = static_cast<float>(ax + s * ex + t * fx);
    xy[2 * k + 1] = static_cast<float>(ay + s * ey + t * fy);
    uv[2 * k] = nu;
    uv[2 * k + 1] = nv;
  }
  return true;
}

// The area of triangle (a, b, c) of the xy stream inside the rectangle [0, w] x [0, h].
double clipped_area(const std::vector<float>& xy, int a, int b, int c, double w, double h) {
  double px[9], py[9], qx[9], qy[9];
  int n = 3;
  const int v[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    px[i] = xy[2 * static_cast<size_t>(v[i])];
    py[i] = xy[2 * static_cast<size_t>(v[i]) + 1];
  }
  // Sutherland-Hodgman against x >= 0, x <= w, y >= 0, y <= h: side(k) > 0 is inside.
  for (int edge = 0; edge < 4 && n > 0; ++edge) {
    auto side = [&](double x, double y) {
      switch (edge) {
        case 0: return x;
        case 1: return w - x;
        case 2: return y;
        default: return h - y;
      }
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const double si = side(px[i], py[i]), sj = side(px[j], py[j]);
      if (si >= 0) {
        qx[m] = px[i];
        qy[m++] = py[i];
      }
      if ((si >= 0) != (sj >= 0)) {
        const double t = si / (si - sj);
        qx[m] = px[i] + (px[j] - px[i]) * t;
        qy[m++] = py[i] + (py[j] - py[i]) * t;
      }
    }
    n = m;
    std::copy_n(qx, n, px);
    std::copy_n(qy, n, py);
  }
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    twice += px[i] * py[j] - px[j] * py[i];
  }
  return std::fabs(twice) * 0.5;
}

SDL_Color to_sdl(const Color& c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

// ---- GPU copies ----------------------------------------------------------------------------

void Renderer::release_gpu(void* p) {
  auto* g = static_cast<Gpu*>(p);
  std::erase(g->owner->gpus_, g);
  g->drop_mirrors();
  if (g->tex) SDL_DestroyTexture(g->tex);
  delete g;
}

double Renderer::clock() const { return world_ ? world_->time().unscaled_time : real_time_since_startup(); }

void Renderer::drop_idle_copies() {
  const double now = clock();
  if (now >= last_sweep_ && now - last_sweep_ < 1) return;
  last_sweep_ = now;
  std::vector<Gpu*> idle;
  for (Gpu* g : gpus_)
    if (g->texture && now - g->last_drawn > kIdleSeconds) idle.push_back(g);
  for (Gpu* g : idle) {
    Texture& t = *g->texture;
    t.gpu = nullptr;
    t.gpu_release = nullptr;
    t.mark_dirty();  // sent whole when it is drawn again
    release_gpu(g);
  }
}

void Renderer::upload(Texture& t) {
  auto* g = static_cast<Gpu*>(t.gpu);
  const int w = t.width(), h = t.height();
  if (g) g->last_drawn = clock();
  if (g && (g->owner != this || g->w != w || g->h != h)) {
    // Made by another renderer, or the picture changed size: start over.
    if (t.gpu_release) t.gpu_release(t.gpu);
    t.gpu = nullptr;
    t.gpu_release = nullptr;
    g = nullptr;
    t.mark_dirty();
  }
  if (w <= 0 || h <= 0) return;
  if (g && t.dirty_rect().clipped(w, h).empty()) return;
  // A released texture's pixels come back from its file when a GPU copy must be made again.
  if (!t.restore_pixels()) {
    t.clear_dirty();
    return;
  }
  const Image& im = std::as_const(t).pixels();
  if (im.rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    log_once("texture-short-" + std::to_string(t.handle()),
             "Renderer: texture '" + t.name() + "' has fewer pixels than its size; not uploaded");
    return;
  }
  if (!g) {
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
      log_once("texture-create-" + std::to_string(t.handle()),
               "Renderer: cannot create a GPU texture for '" + t.name() + "': " + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, def_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const RectI whole{0, 0, w, h};
    const bool opaque = t.known_opaque() || all_opaque(im, whole);
    g = new Gpu{tex, this, &t, nullptr, w, h, opaque, opaque ? whole : visible_box(im, whole), clock()};
    gpus_.push_back(g);
    t.gpu = g;
    t.gpu_release = release_gpu;
    // An opaque picture has no transparent texel to bleed into: the copy would change nothing.
    if (bleed_ && !opaque) {
      bleed_edges(im, {0, 0, w, h}, scratch_);
      SDL_UpdateTexture(tex, nullptr, scratch_.data(), w * 4);
    } else {
      SDL_UpdateTexture(tex, nullptr, im.rgba.data(), w * 4);
    }
    ++stats_.uploads;
    stats_.uploaded_pixels += static_cast<int64_t>(w) * h;
    t.clear_dirty();
    t.release_pixels();
    return;
  }
  RectI r = t.dirty_rect().clipped(w, h);
  if (r.empty()) return;
  const RectI whole{0, 0, w, h};
  if (t.known_opaque()) {
    g->opaque = true;
    g->visible = whole;
  } else if (r.w == w && r.h == h) {
    // A whole new picture (a frame's next photo): what the old one was says nothing any more.
    g->opaque = all_opaque(im, whole);
    g->visible = g->opaque ? whole : visible_box(im, whole);
  } else {
    if (g->opaque) g->opaque = all_opaque(im, r);
    g->visible = g->visible.united(visible_box(im, r));
  }
  g->drop_mirrors();
  if (bleed_ && !g->opaque) {
    // One texel more on each side: transparent neighbours of fresh paint take its colour.
    r = RectI{r.x - 1, r.y - 1, r.w + 2, r.h + 2}.clipped(w, h);
    bleed_edges(im, r, scratch_);
    const SDL_Rect sr{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(g->tex, &sr, scratch_.data(), r.w * 4);
  } else {
    const SDL_Rect sr{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(g->tex, &sr, im.at(r.x, r.y), w * 4);
  }
  ++stats_.uploads;
  stats_.uploaded_pixels += static_cast<int64_t>(r.w) * r.h;
  t.clear_dirty();
  t.release_pixels();
}

SDL_Texture* Renderer::target_texture(RenderTexture& rt) {
  auto* g = static_cast<Gpu*>(rt.gpu);
  if (g && g->owner != this) {
    if (rt.gpu_release) rt.gpu_release(rt.gpu);
    rt.gpu = nullptr;
    rt.gpu_release = nullptr;
    g = nullptr;
  }
  if (g) return g->tex;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, rt.width(), rt.height());
  if (!tex) {
    log_once("render-texture-create", std::string("Renderer: cannot create a render texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, def_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // A new target reads as transparent black until something renders into it.
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, tex);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, prev);
  g = new Gpu{tex, this, nullptr, &rt, rt.width(), rt.height(), false};
  gpus_.push_back(g);
  rt.gpu = g;
  rt.gpu_release = release_gpu;
  return tex;
}

// ---- creation ------------------------------------------------------------------------------

std::unique_ptr<Renderer> Renderer::create(Window& window, const Def& def, World* world) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->def_ = def;
  r->window_ = &window;
  const bool vsync = def.vsync || window.def().vsync;
  if (SDL_Window* w = window.sdl_window()) {
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    if (!window.headless()) {
      // SDL's 2D renderers draw with neither depth nor stencil, and a GL window would otherwise
      // get both at its full size: in software GL at 1080x1920 that is 8 MB nobody reads.
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
      r->renderer_ = SDL_CreateRenderer(w, -1, flags | SDL_RENDERER_ACCELERATED);
    }
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_SOFTWARE);
  } else if (SDL_Surface* s = window.surface()) {
    r->renderer_ = SDL_CreateSoftwareRenderer(s);
  }
  if (!r->renderer_) {
    log(std::string("Renderer: SDL gives no renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r->renderer_, &info);
  r->backend_ = info.name ? info.name : "unknown";
  r->bleed_ = def.bleed_edges && def.smooth && !r->software();
  r->world_ = world ? world : World::current();
  Renderer* self = r.get();
  if (r->world_) {
    r->hook_ = r->world_->add_hook(Phase::Render, [self] {
      if (self->hook_enabled_) self->render_frame();
    });
  }
  r->listener_ = window.add_event_listener([self](const SDL_Event& e) {
    if (e.type != SDL_RENDER_DEVICE_RESET) return;
    log("Renderer: the render device was reset; textures upload again");
    self->drop_gpu_copies();
  });
  live_renderers().push_back(r.get());
  r->ensure_frame();
  return r;
}

std::unique_ptr<Renderer> Renderer::create(Window& window, World* world) { return create(window, Def{}, world); }

Renderer::~Renderer() {
  if (world_ && hook_) world_->remove_hook(hook_);
  if (listener_) window_->remove_event_listener(listener_);
  std::erase(live_renderers(), this);
  // The SDL renderer takes its textures with it: detach every Texture and RenderTexture first so
  // they neither free them twice nor keep dangling copies (they upload again to the next renderer).
  drop_gpu_copies();
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Renderer::drop_gpu_copies() {
  for (Gpu* g : gpus_) {
    if (g->texture) {
      g->texture->gpu = nullptr;
      g->texture->gpu_release = nullptr;
      g->texture->mark_dirty();
    }
    if (g->target) {
      g->target->gpu = nullptr;
      g->target->gpu_release = nullptr;
    }
    g->drop_mirrors();
    SDL_DestroyTexture(g->tex);
    delete g;
  }
  gpus_.clear();
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  frame_w_ = frame_h_ = 0;
}

Renderer* Renderer::current() {
  auto& v = live_renderers();
  return v.empty() ? nullptr : v.back();
}

// ---- frame ---------------------------------------------------------------------------------

void Renderer::ensure_frame() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (direct_) {  // the window is the frame: no texture of its own
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frame_w_ = w;
    frame_h_ = h;
    return;
  }
  if (frame_ && w == frame_w_ && h == frame_h_) return;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  frame_w_ = w;
  frame_h_ = h;
  if (!frame_) {
    log_once("frame-create", std::string("Renderer: cannot create the frame texture: ") + SDL_GetError());
    return;
  }
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  SDL_SetRenderTarget(renderer_, frame_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
}

void Renderer::set_direct(bool on) {
  direct_ = on;
  ensure_frame();
}

SDL_Texture* Renderer::frame_target() const { return direct_ ? nullptr : frame_; }

void Renderer::render_frame() {
  stats_ = {};
  ensure_frame();
  std::vector<Camera*> cams;
  if (world_) {
    for (Camera* c : world_->find_components<Camera>())
      if (c->is_active_and_enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  }
  // When the first camera that draws into the frame clears it, it clears all of it: a black
  // clear before would only be painted over.
  const auto first = std::find_if(cams.begin(), cams.end(), [](const Camera* c) { return !c->target; });
  if (first == cams.end() || !(*first)->clear) {
    SDL_SetRenderTarget(renderer_, frame_target());
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    frame_opaque_ = true;
  }
  if (world_) {
    for (Camera* c : cams) render_camera(*c);
    render_overlays();
  }
  present();
  drop_idle_copies();
}

void Renderer::render_overlays() {
  if (!world_) return;
  std::vector<ScreenOverlay*> overlays;
  for (ScreenOverlay* o : world_->find_components<ScreenOverlay>())
    if (o->is_active_and_enabled()) overlays.push_back(o);
  if (overlays.empty()) return;
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](const ScreenOverlay* a, const ScreenOverlay* b) { return a->overlay_order() < b->overlay_order(); });
  ensure_frame();
  if (!frame_ && !direct_) return;
  SDL_SetRenderTarget(renderer_, frame_target());
  SDL_RenderSetViewport(renderer_, nullptr);
  list_.clear();
  for (const ScreenOverlay* o : overlays) o->draw_overlay(list_, frame_w_, frame_h_);
  // Bottom-left origin, y up, to the frame's top-left origin.
  const float map[6] = {1, 0, 0, -1, 0, static_cast<float>(frame_h_)};
  build_batches(map, false, frame_w_, frame_h_);
  draw_batches();
}

void Renderer::present() {
  if (!frame_ && !direct_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!direct_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// ---- cameras -------------------------------------------------------------------------------

void Renderer::collect(const Camera& camera, World& world) {
  list_.clear();
  // Depth-first through active objects only: a hidden parent hides its whole subtree.
  std::vector<GameObject*> stack;
  const std::vector<GameObject*> roots = world.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    if (!go->active_self()) continue;
    const bool layer_seen = go->layer >= 0 && go->layer < 32 && (camera.culling_mask & (1u << go->layer));
    if (layer_seen) {
      for (const auto& c : go->components()) {
        auto* r = dynamic_cast<const Renderable*>(c.get());
        if (!r || !r->enabled()) continue;
        const size_t first = list_.items.size();
        r->draw(list_);
        for (size_t i = first; i < list_.items.size(); ++i) {
          DrawItem& item = list_.items[i];
          if (!camera.sees(go->layer, item.z)) item.index_count = 0;
        }
      }
    }
    const auto& kids = go->transform.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->game_object());
  }
}

void Renderer::render_camera(Camera& camera) {
  ensure_frame();
  SDL_Texture* target = frame_target();
  int w = frame_w_, h = frame_h_;
  if (camera.target) {
    target = target_texture(*camera.target);
    w = camera.target->width();
    h = camera.target->height();
  }
  if (!target && (camera.target || !direct_)) return;
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetViewport(renderer_, nullptr);
  if (camera.clear) {
    const SDL_Color c = to_sdl(camera.clear_color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    (camera.target ? static_cast<Gpu*>(camera.target->gpu)->opaque : frame_opaque_) = c.a == 255;
  }
  collect(camera, camera.game_object().world());
  build_batches(camera, w, h);
  draw_batches();
  ++stats_.cameras;
  SDL_SetRenderTarget(renderer_, frame_target());
}

int Renderer::prepare(const Camera& camera) {
  collect(camera, camera.game_object().world());
  build_batches(camera, camera.target ? camera.target->width() : frame_w_,
                camera.target ? camera.target->height() : frame_h_);
  return static_cast<int>(batches_.size());
}

void Renderer::build_batches(const Camera& camera, int width, int height) {
  // World (x, y) to target pixels (origin top-left) as one 2D affine map.
  const Mat4 inv = Mat4::trs(camera.transform().position(), camera.transform().rotation(), {1, 1, 1}).inverse_affine();
  const Vec2 half = camera.view_size() * 0.5f;
  const float sx = 0.5f * static_cast<float>(width) / half.x;
  const float sy = -0.5f * static_cast<float>(height) / half.y;
  const float ox = 0.5f * static_cast<float>(width), oy = 0.5f * static_cast<float>(height);
  const float map[6] = {inv.m[0] * sx, inv.m[1] * sy, inv.m[4] * sx, inv.m[5] * sy, inv.m[12] * sx + ox,
                        inv.m[13] * sy + oy};
  build_batches(map, true, width, height);
}

void Renderer::build_batches(const float map[6], bool sorted, int width, int height) {
  order_.clear();
  for (uint32_t i = 0; i < list_.items.size(); ++i)
    if (list_.items[i].index_count > 0) order_.push_back(i);
  const auto& items = list_.items;
  if (sorted)
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
      const DrawItem& a = items[ia];
      const DrawItem& b = items[ib];
      if (a.sorting_layer != b.sorting_layer) return a.sorting_layer < b.sorting_layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;  // farther first, so nearer lands on top
      return a.sequence < b.sequence;
    });
  const float a = map[0], b = map[1], c = map[2], d = map[3], tx = map[4], ty = map[5];

  batches_.clear();
  xy_.clear();
  uv_.clear();
  rgba_.clear();
  indices_.clear();
  const size_t nv = list_.verts.size();
  xy_.reserve(nv * 2);
  uv_.reserve(nv * 2);
  rgba_.reserve(nv);
  indices_.reserve(list_.indices.size());
  batch_pixels_ = batch_blended_ = 0;
  for (uint32_t i : order_) {
    const DrawItem& item = items[i];
    SDL_Texture* tex = nullptr;
    bool opaque = true;
    Gpu* gpu = nullptr;
    if (item.texture) {
      upload(*item.texture);
      auto* g = static_cast<Gpu*>(item.texture->gpu);
      if (!g) continue;
      gpu = g;
      tex = g->tex;
      opaque = g->opaque;
    }
    int start = static_cast<int>(rgba_.size());
    bool invisible = true;  // every vertex at alpha 0: blending it changes nothing
    for (uint32_t k = 0; k < item.vertex_count; ++k) {
      const DrawVertex& v = list_.verts[item.first_vertex + k];
      xy_.push_back(a * v.x + c * v.y + tx);
      xy_.push_back(b * v.x + d * v.y + ty);
      uv_.push_back(v.u);
      uv_.push_back(v.v);
      // SDL_Color's byte order: r, g, b, a in memory.
      uint32_t px;
      const uint8_t bytes[4] = {v.r, v.g, v.b, v.a};
      std::memcpy(&px, bytes, 4);
      rgba_.push_back(px);
      opaque = opaque && v.a == 255;
      invisible = invisible && v.a == 0;
    }
    const auto drop_vertices = [&] {
      xy_.resize(2 * static_cast<size_t>(start));
      uv_.resize(2 * static_cast<size_t>(start));
      rgba_.resize(static_cast<size_t>(start));
    };
    // On GPU backends a sprite's quad is cut down to its picture's visible part (the software
    // backend keeps whole quads, which it draws as blits).
    if (gpu && !gpu->opaque && def_.trim && !software() && item.vertex_count == 4 && item.index_count == 6 &&
        !trim_quad(&xy_[2 * static_cast<size_t>(start)], &uv_[2 * static_cast<size_t>(start)],
                   &rgba_[static_cast<size_t>(start)], gpu->visible, gpu->w, gpu->h)) {
      drop_vertices();
      continue;
    }
    double area = 0;
    for (uint32_t k = 0; k + 2 < item.index_count; k += 3) {
      const uint32_t* t = &list_.indices[item.first_index + k];
      area += clipped_area(xy_, start + static_cast<int>(t[0]), start + static_cast<int>(t[1]),
                           start + static_cast<int>(t[2]), width, height);
    }
    const bool blend = !opaque;
    // Nothing of it falls inside the target (SDL would only walk it to clip it away), or nothing
    // of it shows.
    if (!(area > 0) || invisible) {
      drop_vertices();
      continue;
    }
    // An opaque quad over the whole target hides everything drawn before it (a screen's
    // background over the one of the screen it replaced): that is dropped, not drawn.
    const double target_area = static_cast<double>(width) * height;
    if (opaque && item.vertex_count == 4 && item.index_count == 6 && area >= target_area * (1 - 1e-9) &&
        (start > 0 || !batches_.empty())) {
      std::copy_n(xy_.begin() + 2 * start, 8, xy_.begin());
      std::copy_n(uv_.begin() + 2 * start, 8, uv_.begin());
      std::copy_n(rgba_.begin() + start, 4, rgba_.begin());
      xy_.resize(8);
      uv_.resize(8);
      rgba_.resize(4);
      indices_.clear();
      batches_.clear();
      batch_pixels_ = batch_blended_ = 0;
      start = 0;
    }
    const auto pixels = static_cast<int64_t>(std::llround(area));
    batch_pixels_ += pixels;
    if (blend) batch_blended_ += pixels;
    if (software() && tex && area >= kCopyMinPixels &&
        add_copy(item, *static_cast<Gpu*>(item.texture->gpu), blend, width, height)) {
      drop_vertices();
      continue;
    }
    if (batches_.empty() || batches_.back().texture != tex || batches_.back().blend != blend ||
        batches_.back().copy || !def_.batch)
      batches_.push_back({tex, start, 0, static_cast<int>(indices_.size()), 0, blend});
    Batch& bt = batches_.back();
    const int base = start - bt.first_vertex;
    if (software()) {
      const int extent = item.texture ? std::max(item.texture->width(), item.texture->height()) : 0;
      const double max_area = kSoftwareAreaBudget / std::max(extent, 256);
      for (uint32_t k = 0; k + 2 < item.index_count; k += 3) {
        const uint32_t* t = &list_.indices[item.first_index + k];
        push_triangle(bt.first_vertex, start + static_cast<int>(t[0]), start + static_cast<int>(t[1]),
                      start + static_cast<int>(t[2]), max_area, 0);
      }
    } else {
      for (uint32_t k = 0; k < item.index_count; ++k)
        indices_.push_back(base + static_cast<int>(list_.indices[item.first_index + k]));
    }
    bt.vertex_count = static_cast<int>(rgba_.size()) - bt.first_vertex;
    bt.index_count = static_cast<int>(indices_.size()) - bt.first_index;
  }
  batch_sprites_ = list_.quad_count;
}

SDL_Texture* Renderer::mirrored(Gpu& g, int flip) {
  if (g.mirror[flip]) return g.mirror[flip];
  const Texture* t = g.texture;
  if (!t || t->width() != g.w || t->height() != g.h) return nullptr;
  Image decoded;  // a released texture's pixels, from its file for this once
  const Image& im = t->read_pixels(decoded);
  if (im.rgba.size() < static_cast<size_t>(g.w) * static_cast<size_t>(g.h) * 4) return nullptr;
  SDL_Texture* m = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, g.w, g.h);
  if (!m) return nullptr;
  SDL_SetTextureScaleMode(m, def_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  scratch_.resize(im.rgba.size());
  const size_t row = static_cast<size_t>(g.w) * 4;
  for (int y = 0; y < g.h; ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(im.at(0, (flip & SDL_FLIP_VERTICAL) ? g.h - 1 - y : y));
    auto* out = reinterpret_cast<uint32_t*>(scratch_.data() + static_cast<size_t>(y) * row);
    if (flip & SDL_FLIP_HORIZONTAL)
      std::reverse_copy(in, in + g.w, out);
    else
      std::copy_n(in, g.w, out);
  }
  SDL_UpdateTexture(m, nullptr, scratch_.data(), g.w * 4);
  g.mirror[flip] = m;
  return m;
}

bool Renderer::add_copy(const DrawItem& item, Gpu& g, bool blend, int width, int height) {
  SDL_Texture* tex = g.tex;
  if (item.vertex_count != 4 || item.index_count != 6) return false;
  const size_t s = rgba_.size() - 4;
  const uint32_t color = rgba_[s];
  float x0 = xy_[2 * s], x1 = x0, y0 = xy_[2 * s + 1], y1 = y0;
  for (size_t k = s; k < s + 4; ++k) {
    if (rgba_[k] != color) return false;
    x0 = std::min(x0, xy_[2 * k]);
    x1 = std::max(x1, xy_[2 * k]);
    y0 = std::min(y0, xy_[2 * k + 1]);
    y1 = std::max(y1, xy_[2 * k + 1]);
  }
  if (!(x1 > x0 && y1 > y0)) return false;
  // Each vertex on its own corner, u following x alone and v following y alone.
  float u[2] = {0, 0}, v[2] = {0, 0};
  int corners = 0;
  for (size_t k = s; k < s + 4; ++k) {
    const float x = xy_[2 * k], y = xy_[2 * k + 1];
    if ((x != x0 && x != x1) || (y != y0 && y != y1)) return false;
    const int right = x == x1, bottom = y == y1;
    const int bit = 1 << (right + 2 * bottom);
    if (corners & bit) return false;
    for (int side = 0; side < 2; ++side) {
      const int at = side == 0 ? right : bottom;
      const float value = uv_[2 * k + static_cast<size_t>(side)];
      float* slot = side == 0 ? &u[at] : &v[at];
      // Two corners share each side: the first sets it, the second must agree.
      const int other = side == 0 ? (1 << (right + 2 * (1 - bottom))) : (1 << ((1 - right) + 2 * bottom));
      if ((corners & other) && *slot != value) return false;
      *slot = value;
    }
    corners |= bit;
  }
  if (corners != 0xF) return false;
  // The two triangles cover the quad once.
  const double quad = (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0);
  double tris = 0;
  for (uint32_t k = 0; k < 6; k += 3) {
    const uint32_t* t = &list_.indices[item.first_index + k];
    auto px = [&](uint32_t i) { return static_cast<double>(xy_[2 * (s + i)]); };
    auto py = [&](uint32_t i) { return static_cast<double>(xy_[2 * (s + i) + 1]); };
    tris += std::fabs((px(t[1]) - px(t[0])) * (py(t[2]) - py(t[0])) - (px(t[2]) - px(t[0])) * (py(t[1]) - py(t[0]))) * 0.5;
  }
  if (std::fabs(tris - quad) > 1e-3 * quad) return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  // Whole texels only; anything else stays as triangles.
  int texel[4];
  const float tex_at[4] = {u[0] * static_cast<float>(tw), u[1] * static_cast<float>(tw), v[0] * static_cast<float>(th),
                           v[1] * static_cast<float>(th)};
  for (int i = 0; i < 4; ++i) {
    texel[i] = static_cast<int>(std::lround(tex_at[i]));
    if (std::fabs(tex_at[i] - static_cast<float>(texel[i])) > 1e-3f) return false;
  }
  if (texel[0] == texel[1] || texel[2] == texel[3]) return false;
  // The pixels whose centres lie inside, as the rasteriser picks them (left and top edges in).
  const int px0 = static_cast<int>(std::ceil(x0 - 0.5f)), px1 = static_cast<int>(std::ceil(x1 - 0.5f));
  const int py0 = static_cast<int>(std::ceil(y0 - 0.5f)), py1 = static_cast<int>(std::ceil(y1 - 0.5f));
  if (px1 <= px0 || py1 <= py0 || px1 <= 0 || py1 <= 0 || px0 >= width || py0 >= height) return false;
  // SDL's scaled blit breaks on rectangles far larger than its target (a 4-texel picture
  // stretched across 36000 pixels crashes it): those stay triangles.
  if (px0 < -width || py0 < -height || px1 > 2 * width || py1 > 2 * height) return false;
  Batch bt{tex, 0, 0, 0, 0, blend};
  bt.copy = true;
  bt.src[0] = std::min(texel[0], texel[1]);
  bt.src[1] = std::min(texel[2], texel[3]);
  bt.src[2] = std::abs(texel[1] - texel[0]);
  bt.src[3] = std::abs(texel[3] - texel[2]);
  if (const int flip = (texel[0] > texel[1] ? SDL_FLIP_HORIZONTAL : 0) | (texel[2] > texel[3] ? SDL_FLIP_VERTICAL : 0)) {
    // The same texels read from the mirrored copy.
    bt.texture = mirrored(g, flip);
    if (!bt.texture) return false;
    if (flip & SDL_FLIP_HORIZONTAL) bt.src[0] = tw - bt.src[0] - bt.src[2];
    if (flip & SDL_FLIP_VERTICAL) bt.src[1] = th - bt.src[1] - bt.src[3];
  }
  bt.dst[0] = px0;
  bt.dst[1] = py0;
  bt.dst[2] = px1 - px0;
  bt.dst[3] = py1 - py0;
  bt.color = color;
  batches_.push_back(bt);
  return true;
}

// SDL 2's software rasteriser keeps (texel coordinate or colour) x (twice the triangle's area) in
// 32-bit fixed point, one fraction bit per axis, and fills a larger triangle with a wrongly mapped
// picture: a 720-texel-wide sprite across a 1280 x 720 screen shows another part of its texture
// in one of its two triangles. Such triangles are cut in two at their longest edge until each
// fits, with margin. Texture coordinates and colours are affine across a triangle, so each new
// midpoint carries exactly the values the whole triangle had there: the picture does not change.
void Renderer::push_triangle(int first_vertex, int a, int b, int c, double max_area, int depth) {
  auto x = [&](int v) { return static_cast<double>(xy_[2 * static_cast<size_t>(v)]); };
  auto y = [&](int v) { return static_cast<double>(xy_[2 * static_cast<size_t>(v) + 1]); };
  const double area = std::fabs((x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a))) * 0.5;
  if (!(area > max_area) || depth >= 20) {
    indices_.push_back(a - first_vertex);
    indices_.push_back(b - first_vertex);
    indices_.push_back(c - first_vertex);
    return;
  }
  auto len2 = [&](int p, int q) { return (x(q) - x(p)) * (x(q) - x(p)) + (y(q) - y(p)) * (y(q) - y(p)); };
  // Rotate so that a -> b is the longest edge; the winding stays as it was.
  const double ab = len2(a, b), bc = len2(b, c), ca = len2(c, a);
  if (bc >= ab && bc >= ca) {
    std::swap(a, b);
    std::swap(b, c);  // (b, c, a)
  } else if (ca >= ab && ca >= bc) {
    std::swap(a, c);
    std::swap(b, c);  // (c, a, b)
  }
  const int m = static_cast<int>(rgba_.size());
  xy_.push_back(static_cast<float>((x(a) + x(b)) * 0.5));
  xy_.push_back(static_cast<float>((y(a) + y(b)) * 0.5));
  uv_.push_back((uv_[2 * static_cast<size_t>(a)] + uv_[2 * static_cast<size_t>(b)]) * 0.5f);
  uv_.push_back((uv_[2 * static_cast<size_t>(a) + 1] + uv_[2 * static_cast<size_t>(b) + 1]) * 0.5f);
  uint8_t ca_bytes[4], cb_bytes[4], mid[4];
  std::memcpy(ca_bytes, &rgba_[static_cast<size_t>(a)], 4);
  std::memcpy(cb_bytes, &rgba_[static_cast<size_t>(b)], 4);
  for (int i = 0; i < 4; ++i) mid[i] = static_cast<uint8_t>((ca_bytes[i] + cb_bytes[i] + 1) / 2);
  uint32_t px;
  std::memcpy(&px, mid, 4);
  rgba_.push_back(px);
  push_triangle(first_vertex, a, m, c, max_area, depth + 1);
  push_triangle(first_vertex, m, b, c, max_area, depth + 1);
}

void Renderer::draw_batches() {
  for (const Batch& bt : batches_) {
    const SDL_BlendMode mode = bt.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (bt.copy) {
      uint8_t c[4];
      std::memcpy(c, &bt.color, 4);
      SDL_SetTextureBlendMode(bt.texture, mode);
      SDL_SetTextureColorMod(bt.texture, c[0], c[1], c[2]);
      SDL_SetTextureAlphaMod(bt.texture, c[3]);
      const SDL_Rect src{bt.src[0], bt.src[1], bt.src[2], bt.src[3]};
      const SDL_Rect dst{bt.dst[0], bt.dst[1], bt.dst[2], bt.dst[3]};
      SDL_RenderCopy(renderer_, bt.texture, &src, &dst);
      // Triangles take their tint from their vertices alone.
      SDL_SetTextureColorMod(bt.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(bt.texture, 255);
      ++stats_.draw_calls;
      ++stats_.copies;
      continue;
    }
    if (bt.index_count == 0) continue;
    if (bt.texture)
      SDL_SetTextureBlendMode(bt.texture, mode);
    else
      SDL_SetRenderDrawBlendMode(renderer_, mode);
    const size_t v0 = static_cast<size_t>(bt.first_vertex);
    SDL_RenderGeometryRaw(renderer_, bt.texture, xy_.data() + 2 * v0, 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(rgba_.data() + v0), sizeof(uint32_t),
                          uv_.data() + 2 * v0, 2 * sizeof(float), bt.vertex_count,
                          indices_.data() + bt.first_index, bt.index_count, sizeof(int));
    ++stats_.draw_calls;
    stats_.triangles += bt.index_count / 3;
  }
  stats_.sprites += batch_sprites_;
  stats_.pixels_drawn += batch_pixels_;
  stats_.pixels_blended += batch_blended_;
}

double Renderer::overdraw() const {
  const double screen = static_cast<double>(frame_w_) * frame_h_;
  return screen > 0 ? static_cast<double>(stats_.pixels_drawn) / screen : 0;
}

// ---- read-back -----------------------------------------------------------------------------

bool Renderer::read_target(const RenderTexture* target, RectI src, Image& out) {
  const int w = target ? target->width() : frame_w_, h = target ? target->height() : frame_h_;
  src = src.clipped(w, h);
  if (src.empty()) return false;
  Image im;
  im.width = src.w;
  im.height = src.h;
  im.rgba.resize(static_cast<size_t>(src.w) * static_cast<size_t>(src.h) * 4);
  if (!read_target(target, src, im.rgba.data(), src.w * 4)) return false;
  out = std::move(im);
  return true;
}

bool Renderer::read_target(const RenderTexture* target, RectI src, uint8_t* pixels, int pitch) {
  SDL_Texture* tex = frame_target();
  int w = frame_w_, h = frame_h_;
  bool opaque = frame_opaque_;
  if (target) {
    tex = target_texture(const_cast<RenderTexture&>(*target));
    w = target->width();
    h = target->height();
    opaque = tex && static_cast<Gpu*>(target->gpu)->opaque;
  }
  if (!tex && (target || !direct_)) return false;
  if (src.empty() || src.x < 0 || src.y < 0 || src.x + src.w > w || src.y + src.h > h) return false;
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, tex);
  const SDL_Rect r{src.x, src.y, src.w, src.h};
  const bool ok = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, pixels, pitch) == 0;
  SDL_SetRenderTarget(renderer_, prev);
  if (!ok) {
    log_once("read-pixels", std::string("Renderer: SDL_RenderReadPixels failed: ") + SDL_GetError());
    return false;
  }
  // Over an opaque background every blend is opaque again, but the software blitters round the
  // alpha of a blend down (255 becomes 254 under a half-transparent edge): put it back, so a
  // photo reads as the opaque picture it is.
  if (opaque)
    for (int y = 0; y < src.h; ++y) {
      uint8_t* p = pixels + static_cast<ptrdiff_t>(y) * pitch + 3;
      for (int x = 0; x < src.w; ++x, p += 4) *p = 255;
    }
  return true;
}

bool Renderer::read_screen(Image& out) { return read_target(nullptr, {0, 0, frame_w_, frame_h_}, out); }

bool Renderer::screenshot(const std::string& png_path) {
  Image im;
  if (!read_screen(im)) return false;
  return png_save_file(png_path, im);
}

// ---- render textures -----------------------------------------------------------------------

namespace {
std::shared_ptr<RenderTexture>& active_target() {
  static std::shared_ptr<RenderTexture> a;
  return a;
}
}  // namespace

bool RenderTexture::read_pixels(Image& out) const {
  Renderer* r = Renderer::current();
  if (!r) return false;
  return r->read_target(this, {0, 0, width_, height_}, out);
}

void RenderTexture::set_active(std::shared_ptr<RenderTexture> target) { active_target() = std::move(target); }
const std::shared_ptr<RenderTexture>& RenderTexture::active() { return active_target(); }

bool read_active_target(Texture& dst, RectI src, int dst_x, int dst_y) {
  Renderer* r = Renderer::current();
  if (!r) return false;
  if (src.x < 0) {
    dst_x -= src.x;
    src.w += src.x;
    src.x = 0;
  }
  if (src.y < 0) {
    dst_y -= src.y;
    src.h += src.y;
    src.y = 0;
  }
  // Clip the source so it lands inside the destination too.
  if (dst_x < 0) {
    src.x -= dst_x;
    src.w += dst_x;
    dst_x = 0;
  }
  if (dst_y < 0) {
    src.y -= dst_y;
    src.h += dst_y;
    dst_y = 0;
  }
  src.w = std::min(src.w, dst.width() - dst_x);
  src.h = std::min(src.h, dst.height() - dst_y);
  if (src.empty()) return false;
  const RenderTexture* target = RenderTexture::active().get();
  src = src.clipped(target ? target->width() : r->frame_width(), target ? target->height() : r->frame_height());
  if (src.empty()) return false;
  // Straight into the texture's own rows: one read, no copy.
  Image& px = dst.pixels();
  if (!r->read_target(target, src, px.at(dst_x, dst_y), dst.width() * 4)) return false;
  dst.mark_dirty({dst_x, dst_y, src.w, src.h});
  return true;
}

}  // namespace eng
