// Photo capture: render, read-back, save, and the frame's pop, turn and shrink on the tween ramp.
#include "gallery/C_ScreenchotPhoto.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/render/render_texture.h"
#include "gallery/ScreenshotManager.h"
#include "hand/C_HandConstructor.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"

// Takes the photo in one call and animates it over later frames. Once the hand is finished,
// update() has PreparePhoto build the texture and the encoder's memory in slices. f_Photo then has
// f_Screen copy the camera's target into that texture, and hands the resulting ms_sprite and the
// encoder to the store. IEMuvePhoto moves the frame and ends by calling the game manager. f_Init
// has to run first: it fills mg_ramkaSR and mt_photoTrans, which the photo's scaling and the tween
// tasks read.
void C_ScreenchotPhoto::f_Init() {
  if (!mc_this) mc_this = this;
  ScreenshotManager::Instance();  // the store starts with the game and logs if photos cannot be kept
  mg_ramkaSR = mg_ramka ? mg_ramka->get<eng::SpriteRenderer>() : nullptr;
  if (mg_ramka) mg_ramka->set_active(false);
  if (mg_photo) mg_photo->set_active(false);
  mt_photoTrans = mg_ramka ? &mg_ramka->transform : nullptr;
  if (eng::Transform* t = mt_photoTrans.get()) {
    t->local_scale = {0, 0, 1};
    t->local_position = {0, 0, t->local_position.z};
  }
}

void C_ScreenchotPhoto::update() {
  if (m_prepared) return;
  // The finished hand, with every finger done: the photo button is in, and the photo is next.
  const C_Variable* v = C_Variable::mc_this.get();
  if (v && v->m_idStepLevel == 6 && v->l_idFinger.empty()) m_prepared = PreparePhoto(kPrepareBytesPerFrame);
}

namespace {
// Widened before multiplying, so the product is not worked out in int; four bytes a pixel.
size_t bytes_of(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
}  // namespace

// Resumable: m_pendingPixels keeps the progress between calls, and what the pixels leave of the
// budget goes to the encoder.
bool C_ScreenchotPhoto::PreparePhoto(size_t budget) {
  const eng::Camera* camera = screenshotCamera.get();
  // Nothing to prepare counts as done, so update() stops asking; f_Screen logs the missing camera.
  if (!camera || !camera->target) return true;
  const int width = camera->target->width(), height = camera->target->height();
  if (!photo_texture_fits(width, height)) {
    const size_t bytes = bytes_of(width, height);
    std::vector<uint8_t>& px = m_pendingPixels.rgba;
    if (px.capacity() < bytes) px.reserve(bytes);  // mapped, not yet touched
    // A 1080 x 1080 photo needs 4,665,600 bytes. At 1,048,576 a call, four calls write 4,194,304
    // and return false; the fifth writes the last 471,296 and leaves 577,280 for the encoder.
    const size_t n = std::min(bytes, px.size() + budget);
    budget -= n - px.size();
    px.resize(n);
    if (n < bytes) return false;
    m_pendingPixels.width = width;
    m_pendingPixels.height = height;
    // The exchange leaves m_pendingPixels empty. From here photo_texture_fits holds, so later
    // calls skip straight to the encoder.
    mt_photoTexture = eng::Texture::from_image(std::exchange(m_pendingPixels, {}), "photo");
  }
  // A photo's file is some 7 % of its pixels' bytes (the game's pictures compress well): a quarter
  // leaves room for busier ones.
  return m_encoder.prepare(width, height, /*opaque=*/true, bytes_of(width, height) / 4, budget);
}

bool C_ScreenchotPhoto::photo_texture_fits(int width, int height) const {
  return mt_photoTexture && mt_photoTexture.use_count() == 1 && mt_photoTexture->width() == width &&
         mt_photoTexture->height() == height;
}

void C_ScreenchotPhoto::f_Photo() {
  if (C_HandConstructor* h = hand.get()) h->f_PhotoOn();
  f_Screen();
  const std::string tag = character ? character->GetSelectedCharacterVariantTag() : std::string();
  // SaveScreenshot throws on a null sprite, so a capture that produced none must not reach it.
  if (ms_sprite) ScreenshotManager::Instance().SaveScreenshot(ms_sprite, tag, &m_encoder);
  if (C_HandConstructor* h = hand.get()) h->f_PhotoOff();
  if (mg_ramka) mg_ramka->set_active(true);
  if (mg_photo) mg_photo->set_active(true);
  start_task("IEMuvePhoto", IEMuvePhoto());
}

void C_ScreenchotPhoto::f_Screen() {
  eng::Camera* camera = screenshotCamera.get();
  if (!camera || !camera->target) {
    eng::log_once("photo-no-camera", "C_ScreenchotPhoto: no screenshot camera with a render texture");
    return;
  }
  const eng::SpriteRenderer* bg = ms_background.get();
  // Has to come before the render, or the photo would show the backdrop's previous picture.
  if (eng::SpriteRenderer* backdrop = ms_backdrop.get(); bg && backdrop) backdrop->sprite = bg->sprite;
  camera->game_object().set_active(true);
  eng::RenderTexture::set_active(camera->target);
  const int width = camera->target->width(), height = camera->target->height();
  // The texture made ready before, or the last photo's: taken when nothing but this capture still
  // shows it, so whoever holds on to a photo keeps it as it was.
  if (eng::SpriteRenderer* r = ms_PhotoSpriteRenderer.get(); r && r->sprite == ms_sprite) r->sprite = nullptr;
  // Lets go of the old sprite's hold on the texture; while that sprite lives, the use count stays
  // above 1 and the texture cannot be reused.
  ms_sprite = nullptr;
  if (!photo_texture_fits(width, height)) mt_photoTexture = eng::Texture::create(width, height, "photo");
  const eng::TexturePtr& texture = mt_photoTexture;
  camera->render();
  if (!eng::read_active_target(*texture, {0, 0, width, height})) {
    std::fill(texture->pixels().rgba.begin(), texture->pixels().rgba.end(), uint8_t{0});  // not the last photo
    texture->mark_dirty();
  }
  ms_sprite = eng::Sprite::create(texture, {0, 0, width, height}, {0.5f, 0.5f}, kPixelsPerUnit);
  if (eng::SpriteRenderer* r = ms_PhotoSpriteRenderer.get()) r->sprite = ms_sprite;
  const eng::SpriteRenderer* frame = mg_ramkaSR.get();
  if (frame && frame->sprite && frame->sprite->texture && mg_photo) {
    const auto& ft = *frame->sprite->texture;
    // A 540-pixel-wide frame texture around a 1080-pixel-wide photo gives an x scale of 0.5; y is
    // worked out separately, so differing proportions stretch the photo.
    mg_photo->transform.local_scale = {static_cast<float>(ft.width()) / static_cast<float>(width),
                                       static_cast<float>(ft.height()) / static_cast<float>(height), 1};
  }
  eng::RenderTexture::set_active(nullptr);
  camera->game_object().set_active(false);
}

eng::Task C_ScreenchotPhoto::IEMuvePhoto() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp grow(0, kGrowTo, kGrowRate, eng::End::Reached);
  // The transform is fetched anew on each pass because it may have gone while the task was
  // waiting. Growing to 1.2 at 1.3 a second takes about 0.92 seconds.
  while (grow.step(time.delta)) {
    if (eng::Transform* t = mt_photoTrans.get()) t->local_scale = {grow.value(), grow.value(), 1};
    co_await eng::next_frame();
  }
  // A task of its own, so the turn plays during the shrink instead of delaying it.
  start_task("IERotatePhoto", IERotatePhoto());
  eng::Transform* t = mt_photoTrans.get();
  // Starts from the scale the frame really has, so there is no jump between the two moves; from
  // 1.2 down to 0.5 at 0.7 a second takes about one second.
  eng::Ramp shrink(t ? t->local_scale.x : grow.value(), kShrinkTo, kShrinkRate, eng::End::Reached);
  while (shrink.step(time.delta)) {
    if (eng::Transform* f = mt_photoTrans.get()) f->local_scale = {shrink.value(), shrink.value(), 1};
    co_await eng::next_frame();
  }
  co_await eng::wait_seconds(kRestSeconds);
  if (C_GameMananger* gm = C_GameMananger::mc_this.get()) gm->ReturnToMainMenuAfterPhoto();
}

eng::Task C_ScreenchotPhoto::IERotatePhoto() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp turn(0, kTurnTo, kTurnRate, eng::End::Reached);
  while (turn.step(time.delta)) {
    if (eng::Transform* t = mt_photoTrans.get()) t->set_local_rotation_z(turn.value());
    co_await eng::next_frame();
  }
}

void C_ScreenchotPhoto::HidePhotoFrame() {
  if (mg_ramka) mg_ramka->set_active(false);
}
