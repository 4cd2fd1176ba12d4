// Texture handles, dirty-rectangle bookkeeping, PNG in and out of the CPU pixels, and the release
// and return of a drawn-only texture's pixels. The GPU side lives in the renderer.
#include "engine/render/texture.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/png.h"

namespace eng {
namespace {
// Maps handles to live textures without owning them: from_image adds the entry and the destructor
// removes it, so being listed here never keeps a texture alive.
std::unordered_map<uint32_t, Texture*>& registry() {
  static std::unordered_map<uint32_t, Texture*> r;
  return r;
}
uint32_t g_next_handle = 1;
}  // namespace

std::shared_ptr<Texture> Texture::create(int w, int h, std::string name) {
  return from_image(Image::make(std::max(w, 0), std::max(h, 0)), std::move(name));
}

std::shared_ptr<Texture> Texture::from_image(Image image, std::string name) {
  // The constructor is private, which rules out std::make_shared here.
  std::shared_ptr<Texture> t(new Texture());
  t->handle_ = g_next_handle++;
  t->name_ = std::move(name);
  t->image_ = std::move(image);
  // Must follow the image assignment, because mark_dirty clips to the image's size.
  t->mark_dirty();
  registry()[t->handle_] = t.get();
  return t;
}

std::shared_ptr<Texture> Texture::from_file(std::string path, Image image, Pixels pixels, std::string name) {
  std::shared_ptr<Texture> t = from_image(std::move(image), std::move(name));
  if (pixels == Pixels::Released) {
    // Not even held until the first draw: many resources wait long to be drawn, some never are.
    t->source_ = std::move(path);
    // Does nothing unless source_ is set, hence the order. Size and dirty rectangle stay, so the
    // first upload is still due.
    t->release_pixels();
  }
  return t;
}

Texture* Texture::find(uint32_t handle) {
  auto it = registry().find(handle);
  return it == registry().end() ? nullptr : it->second;
}

size_t Texture::live_count() { return registry().size(); }

Texture::Memory Texture::memory() {
  Memory m;
  for (const auto& [handle, t] : registry()) {
    // Capacity, not size, counts the memory really allocated.
    m.cpu_bytes += t->image_.rgba.capacity();
    if (t->gpu) m.gpu_bytes += static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4;
  }
  return m;
}

Texture::~Texture() {
  registry().erase(handle_);
  if (gpu && gpu_release) gpu_release(gpu);
}

bool Texture::load_png(std::span<const uint8_t> png, std::string* error) {
  PngInfo info;
  std::optional<Image> im = png_decode(png, error, {}, &info);
  if (!im) return false;
  image_ = std::move(*im);
  source_.clear();
  known_opaque_ = info.opaque;
  mark_dirty();
  return true;
}

bool Texture::load_png_over(std::span<const uint8_t> png, std::string* error) {
  // Freed pixels of a released texture are not decoded again only to be overwritten: its size no
  // longer matches its buffer, so the decode makes a new one.
  source_.clear();
  PngInfo info;
  const bool ok = png_decode_into(png, image_, error, {}, &info);
  known_opaque_ = ok && info.opaque;
  if (!ok) {
    image_.rgba.assign(static_cast<size_t>(std::max(image_.width, 0)) * static_cast<size_t>(std::max(image_.height, 0)) * 4, 0);
  }
  mark_dirty();
  return ok;
}

std::vector<uint8_t> Texture::encode_png() const {
  if (!source_.empty()) {
    // Opened at the end so that tellg gives the file's size; seekg(0) then rewinds for the read.
    std::ifstream in(source_, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0 && in.seekg(0) && in.read(reinterpret_cast<char*>(bytes.data()), size)) return bytes;
    log_once("texture-file-unreadable:" + source_, "Texture '" + name_ + "': cannot read " + source_);
    // With the file unreadable, pixels still in memory can be encoded instead.
    if (!has_pixels()) return {};
  }
  return png_encode(image_);
}

Image& Texture::pixels() {
  known_opaque_ = false;  // whatever the caller writes
  if (!source_.empty()) {
    log_once("texture-written-released:" + name_,
             "Texture '" + name_ + "': writable pixels asked for though it was made to release them; it keeps them from "
             "now on (read through a const texture or read_pixels, or make it kept)");
    keep_pixels();
  }
  return image_;
}

const Image& Texture::read_pixels(Image& scratch) const {
  // Here `scratch` stays untouched. Otherwise the result refers to it, so it must outlive the
  // caller's use of the returned image.
  if (has_pixels()) return image_;
  std::string error;
  std::optional<Image> im = png_load_file(source_, &error);
  // A different size counts as a failure too, since width() and height() still report the old one.
  if (!im || im->width != image_.width || im->height != image_.height) {
    log_once("texture-file-lost:" + source_, "Texture '" + name_ + "': its pixels cannot be decoded again: " +
                                                 (im ? std::string("the file changed size") : error));
    scratch = {};
  } else {
    scratch = std::move(*im);
  }
  return scratch;
}

bool Texture::restore_pixels() {
  if (has_pixels()) return true;
  Image scratch;
  // The returned reference can be ignored: has_pixels() was false, so the result is in `scratch`.
  read_pixels(scratch);
  if (scratch.empty()) return false;
  image_ = std::move(scratch);
  return true;
}

bool Texture::keep_pixels() {
  if (source_.empty()) return true;
  // Restoring comes before clearing source_, because the decode needs that path; on failure the
  // path remains for another try.
  if (!restore_pixels()) return false;
  source_.clear();
  return true;
}

void Texture::release_pixels() {
  if (source_.empty()) return;
  image_.rgba = std::vector<uint8_t>();  // the memory itself, not only the size
}

void Texture::mark_dirty(const RectI& r) {
  // Merged with what is already pending, so several edits between uploads end up in one rectangle
  // covering them all.
  dirty_ = dirty_.united(r.clipped(image_.width, image_.height));
  ++version_;
}

}  // namespace eng
