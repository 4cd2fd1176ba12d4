// Render textures: off-screen pictures a camera can render into, read back to the CPU, and the
// "active render target" from which pixels are copied into a Texture (as the photo capture does).
// The GPU side is created by the renderer on first use and released with the render texture.
#pragma once
#include <memory>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

class RenderTexture {
 public:
  // A w x h RGBA8 target (sizes below 1 become 1). Shared by the cameras and readers using it.
  static std::shared_ptr<RenderTexture> create(int w, int h);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Reads the whole picture (rows top to bottom, straight alpha as blended). False when no
  // renderer exists; a target nothing has rendered into yet reads as transparent black.
  bool read_pixels(Image& out) const;

  // The target that read_active_target copies from; none means the screen (the last frame).
  static void set_active(std::shared_ptr<RenderTexture> target);
  static const std::shared_ptr<RenderTexture>& active();

  // Renderer-owned GPU data (an SDL_Texture wrapper); none until first rendered into.
  void* gpu = nullptr;
  void (*gpu_release)(void*) = nullptr;

 private:
  RenderTexture() = default;
  int width_ = 1;
  int height_ = 1;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// Copies the rectangle `src` (pixels, y from the top) of the active render target into `dst` at
// (dst_x, dst_y) and marks that part dirty, so the GPU copy follows on the next draw. Parts
// outside either picture are clipped. False when nothing could be read.
bool read_active_target(Texture& dst, RectI src, int dst_x = 0, int dst_y = 0);

}  // namespace eng
