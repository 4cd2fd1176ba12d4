// Background wings: each frame the wings take the wing of the source's picture and are on only
// where the camera's view reaches them.
#include "hand/BackgroundWings.h"

#include <algorithm>

eng::SpritePtr BackgroundWings::wing_for(const eng::SpritePtr& picture) const {
  if (!picture) return nullptr;
  const auto it = std::find(pictures.begin(), pictures.end(), picture);
  const auto i = static_cast<size_t>(it - pictures.begin());
  return i < wing_pictures.size() ? wing_pictures[i] : nullptr;
}

void BackgroundWings::update() {
  const eng::SpriteRenderer* s = source.get();
  if (!s) return;
  const eng::SpritePtr wing = wing_for(s->sprite);
  const eng::Camera* cam = camera ? camera.get() : eng::Camera::main();
  // The camera's view across (a wing only ever lies beside the background, at its height).
  float left = 0, right = 0;
  if (cam) {
    const float x = cam->transform().position().x, half = cam->view_size().x * 0.5f;
    left = x - half;
    right = x + half;
  }
  // Less than this of a wing in view is not worth its picture (a 9:16 screen meets the wings'
  // inner edges exactly).
  constexpr float kMinSeen = 1e-3f;
  for (auto& ref : wings) {
    eng::SpriteRenderer* r = ref.get();
    if (!r) continue;
    if (r->sprite != wing) r->sprite = wing;
    bool seen = static_cast<bool>(wing);
    if (seen && cam) {
      const eng::Bounds b = r->bounds();
      seen = std::min(right, b.max().x) - std::max(left, b.min().x) > kMinSeen;
    }
    if (r->enabled() != seen) r->set_enabled(seen);
  }
}
