// Render texture bookkeeping; drawing into it and reading it back live in the renderer.
#include "engine/render/render_texture.h"

#include <algorithm>

namespace eng {

std::shared_ptr<RenderTexture> RenderTexture::create(int w, int h) {
  std::shared_ptr<RenderTexture> rt(new RenderTexture());
  rt->width_ = std::max(w, 1);
  rt->height_ = std::max(h, 1);
  return rt;
}

RenderTexture::~RenderTexture() {
  if (gpu && gpu_release) gpu_release(gpu);
}

}  // namespace eng
