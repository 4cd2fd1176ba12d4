// Texture handles, dirty-rectangle bookkeeping and PNG in and out of the CPU pixels. The GPU
// side lives in the renderer.
#include "engine/render/texture.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/png.h"

namespace eng {
namespace {
std::unordered_map<uint32_t, Texture*>& registry() {
  static std::unordered_map<uint32_t, Texture*> r;
  return r;
}
uint32_t g_next_handle = 1;
}  // namespace

RectI RectI::united(const RectI& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

RectI RectI::clipped(int width, int height) const {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::shared_ptr<Texture> Texture::create(int w, int h, std::string name) {
  return from_image(Image::make(std::max(w, 0), std::max(h, 0)), std::move(name));
}

std::shared_ptr<Texture> Texture::from_image(Image image, std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->handle_ = g_next_handle++;
  t->name_ = std::move(name);
  t->image_ = std::move(image);
  t->mark_dirty();
  registry()[t->handle_] = t.get();
  return t;
}

Texture* Texture::find(uint32_t handle) {
  auto it = registry().find(handle);
  return it == registry().end() ? nullptr : it->second;
}

size_t Texture::live_count() { return registry().size(); }

Texture::~Texture() {
  registry().erase(handle_);
  if (gpu && gpu_release) gpu_release(gpu);
}

bool Texture::load_png(std::span<const uint8_t> png, std::string* error) {
  std::optional<Image> im = png_decode(png, error);
  if (!im) return false;
  image_ = std::move(*im);
  mark_dirty();
  return true;
}

std::vector<uint8_t> Texture::encode_png() const { return png_encode(image_); }

void Texture::mark_dirty(const RectI& r) {
  dirty_ = dirty_.united(r.clipped(image_.width, image_.height));
  ++version_;
}

}  // namespace eng
