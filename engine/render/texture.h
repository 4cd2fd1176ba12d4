// Textures: RGBA8 pixels on the CPU plus a GPU copy that the renderer uploads when the texture is
// marked dirty (only the dirty rectangle where possible). Only the textures the game paints or
// reads back keep their CPU pixels; a texture that is only drawn holds them only while the GPU
// copy is made, decoding its PNG file whenever they are needed. Each texture has a 32-bit handle that other
// code (the nail canvas) uses to find it; handles are never reused.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace eng {

// Inline: the canvas unites and clips a few of these for every touch.
struct RectI {
  int x = 0, y = 0, w = 0, h = 0;  // pixels; y counts from the top row
  bool empty() const { return w <= 0 || h <= 0; }
  RectI united(const RectI& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
  }
  RectI clipped(int width, int height) const {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

class Texture {
 public:
  // What becomes of the CPU pixels once the GPU copy holds them; chosen when the texture is made.
  enum class Pixels {
    Kept,      // painted or read back by the game (the nail canvas, the photo): they stay
    Released,  // only drawn: freed after every upload, decoded again from the texture's PNG file
               // whenever they are needed (a GPU copy made again, a read)
  };

  // A transparent texture of w x h pixels. Textures made from pixels in memory have no file to
  // come back from, so they keep their pixels.
  static std::shared_ptr<Texture> create(int w, int h, std::string name = {});
  static std::shared_ptr<Texture> from_image(Image image, std::string name = {});
  // The picture of the PNG file at `path`, already decoded into `image` (the resource cache
  // decodes on several threads; with Pixels::Released only its size is used, the pixels are
  // decoded again at the first upload). With Pixels::Released the file must stay as it is while
  // the texture lives.
  static std::shared_ptr<Texture> from_file(std::string path, Image image, Pixels pixels, std::string name = {});
  // The live texture with this handle, or none. The pointer is valid while the texture lives.
  static Texture* find(uint32_t handle);
  static size_t live_count();
  // Bytes held by every live texture: CPU pixels, and the size of the GPU copies that exist.
  struct Memory {
    size_t cpu_bytes = 0;
    size_t gpu_bytes = 0;
  };
  static Memory memory();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t handle() const { return handle_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const std::string& name() const { return name_; }
  bool keeps_pixels() const { return source_.empty(); }
  // The CPU pixels are there: always for a kept texture, only during an upload for a released one.
  bool has_pixels() const { return !image_.rgba.empty() || image_.empty(); }
  // The PNG file a released texture comes back from; empty for a kept one.
  const std::string& source() const { return source_; }

  // CPU pixels, rows top to bottom. After writing, call mark_dirty so the GPU copy follows. Only
  // kept textures may be written: this access to a released one is a mistake (make it kept, or
  // read through the const overload), logged once, and makes it kept from then on, its pixels
  // decoded again if they were freed.
  Image& pixels();
  // Read access. A released texture's rgba is empty once uploaded: read those through read_pixels.
  const Image& pixels() const { return image_; }
  // The picture for reading: the CPU pixels when there, else decoded from the file into `scratch`
  // (an empty image when the file no longer decodes, logged once).
  const Image& read_pixels(Image& scratch) const;
  // Turns a released texture into a kept one, decoding its pixels again if they were freed (the
  // resource cache does this when a caller asks for a kept texture it already holds). False,
  // logged once, when the file no longer decodes; the texture then stays released.
  bool keep_pixels();
  // A released texture frees its CPU pixels now (the renderer does this after each upload; an
  // owner may do it for a texture it only reads back as a file). Nothing for a kept texture.
  void release_pixels();
  // Decodes a released texture's freed pixels again from its file; true when it has its pixels.
  bool restore_pixels();

  void mark_dirty() { mark_dirty({0, 0, image_.width, image_.height}); }
  void mark_dirty(const RectI& r);
  // The rectangle changed since the last upload (empty when clean); the renderer clears it.
  const RectI& dirty_rect() const { return dirty_; }
  void clear_dirty() { dirty_ = {}; }
  // Bumped on every mark_dirty; lets readers notice changes cheaply.
  uint64_t version() const { return version_; }

  // Decodes a whole PNG file image into this texture: on success its size and pixels become the
  // picture's (the handle stays) and it is marked dirty, so a 1 x 1 placeholder can take a photo
  // of any size. On failure the texture is left as it was, false is returned and `error`, if
  // given, says why (see png_decode). Nothing is logged.
  bool load_png(std::span<const uint8_t> png, std::string* error = nullptr);
  // load_png for a texture that shows one picture after another (a gallery frame's photo): when
  // the picture has the texture's size its pixels are decoded straight over the old ones, in the
  // same memory, and the GPU copy is updated in place at the next upload; otherwise it is
  // load_png. On failure false, `error` says why, and the texture keeps its size and handle but
  // is cleared to transparent and marked dirty: no part of the old picture is left to show as if
  // it were the new one. Makes the texture kept, as load_png does.
  bool load_png_over(std::span<const uint8_t> png, std::string* error = nullptr);
  // Every pixel is opaque, known from the format of the PNG it was last loaded from (load_png,
  // load_png_over) without looking at the pixels; false when not known. Writable access to the
  // pixels clears it. The renderer then skips its scans for alpha and visible bounds.
  bool known_opaque() const { return known_opaque_; }
  // The whole picture as a PNG file image (see png_encode); empty for an empty texture. A released
  // texture gives its file's bytes, which hold the very same picture. The caller owns the bytes.
  // load_png makes the texture kept: its file is no longer its picture.
  std::vector<uint8_t> encode_png() const;

  // Backend data owned by the renderer (an SDL_Texture*), released with the texture.
  void* gpu = nullptr;
  void (*gpu_release)(void*) = nullptr;

 private:
  Texture() = default;
  uint32_t handle_ = 0;
  std::string name_;
  std::string source_;  // the PNG file of a released texture
  Image image_;         // a released texture keeps its size here while its rgba is freed
  RectI dirty_;
  uint64_t version_ = 0;
  bool known_opaque_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
