// Menu art fitted to the visible world rectangle of the camera (2h high, 2h * aspect wide).
#include "menu/AdjustMenuBackgroundToScreen.h"

#include <algorithm>

using eng::SpriteRenderer;

void AdjustMenuBackgroundToScreen::Adjust() {
  eng::Camera* cam = camera ? camera.get() : eng::Camera::main();
  if (!cam) return;
  const float H = 2 * cam->orthographic_size;
  const float W = H * cam->aspect();
  const eng::Vec3 centre = cam->transform().position();

  if (SpriteRenderer* bg = background.get()) {
    bg->draw_mode = SpriteRenderer::DrawMode::Sliced;
    bg->size = {W, H};
  }
  if (SpriteRenderer* f = frame.get()) {
    const float height = f->world_size().y;
    f->draw_mode = SpriteRenderer::DrawMode::Sliced;
    f->size = {W * 0.92f, height};
  }

  SpriteRenderer* pic = hand.get();
  if (!pic || !pic->sprite || !pic->sprite->texture) return;
  const float tw = static_cast<float>(pic->sprite->texture->width());
  const float th = static_cast<float>(pic->sprite->texture->height());
  if (tw <= 0 || th <= 0) return;
  pic->draw_mode = SpriteRenderer::DrawMode::Sliced;
  // The full width of a portrait screen; on a landscape one the width of the short side, so the
  // hand stays in the lower right corner below the title instead of filling the screen behind it.
  const float hand_w = std::min(W, H);
  pic->size = {hand_w, hand_w / (tw / th)};
  eng::Transform& ht = pic->transform();
  ht.set_position({centre.x + W * 0.5f, centre.y - H * 0.5f, ht.position().z});

  if (eng::GameObject* b = brush.get()) {
    const eng::Vec3 hp = ht.position();
    const eng::Vec2 s = pic->size;
    const eng::Vec2 n = brushNailNormalizedPostionOnBackground;
    b->transform.set_position(
        {hp.x - s.x + s.x * n.x, brushHeightInWorldUnits + hp.y + s.y * n.y, b->transform.position().z});
  }
}
