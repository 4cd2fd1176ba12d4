// Textures: RGBA8 pixels kept on the CPU plus a GPU copy that the renderer uploads when the
// texture is marked dirty (only the dirty rectangle where possible). Each texture has a 32-bit
// handle that other code (the nail canvas) uses to find it; handles are never reused.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace eng {

struct RectI {
  int x = 0, y = 0, w = 0, h = 0;  // pixels; y counts from the top row
  bool empty() const { return w <= 0 || h <= 0; }
  RectI united(const RectI& o) const;
  RectI clipped(int width, int height) const;
};

class Texture {
 public:
  // A transparent texture of w x h pixels.
  static std::shared_ptr<Texture> create(int w, int h, std::string name = {});
  static std::shared_ptr<Texture> from_image(Image image, std::string name = {});
  // The live texture with this handle, or none. The pointer is valid while the texture lives.
  static Texture* find(uint32_t handle);
  static size_t live_count();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t handle() const { return handle_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const std::string& name() const { return name_; }
  // CPU pixels, rows top to bottom. After writing, call mark_dirty so the GPU copy follows.
  Image& pixels() { return image_; }
  const Image& pixels() const { return image_; }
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
  // The whole texture's CPU pixels as a PNG file image (see png_encode); empty for an empty
  // texture. The caller owns the bytes.
  std::vector<uint8_t> encode_png() const;

  // Backend data owned by the renderer (an SDL_Texture*), released with the texture.
  void* gpu = nullptr;
  void (*gpu_release)(void*) = nullptr;

 private:
  Texture() = default;
  uint32_t handle_ = 0;
  std::string name_;
  Image image_;
  RectI dirty_;
  uint64_t version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
