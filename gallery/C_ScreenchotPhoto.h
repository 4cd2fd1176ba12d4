// The photo of the finished hand: renders the hand through the screenshot camera into the photo
// texture, stores it with the screenshot store under the chosen character's sorting tag, then
// pops the photo up in its frame, turns and shrinks it, and hands over to the game's ending. The
// photo's memory (its pixels, the PNG encoder's working memory) is made ready a little each frame
// once the photo is next, so the photo's own frame touches no fresh memory; it goes with the scene.
#pragma once
#include <cstddef>
#include <string>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/sprite_renderer.h"
#include "shell/ports.h"

class C_HandConstructor;

class C_ScreenchotPhoto : public eng::Component, public ControllerPort, public PhotoPort {
 public:
  // Frame growth, shrink and turn rates, per second.
  static constexpr float kGrowRate = 1.3f, kGrowTo = 1.2f;
  static constexpr float kShrinkRate = 0.7f, kShrinkTo = 0.5f;
  static constexpr float kTurnRate = 1.f, kTurnTo = -0.5f;
  static constexpr float kRestSeconds = 2.f;
  static constexpr float kPixelsPerUnit = 640.f;
  // Fresh memory made ready per frame before the photo: about 9 MB in all for a 1080 x 1080
  // photo, so some nine frames while the photo button slides in.
  static constexpr size_t kPrepareBytesPerFrame = size_t{1} << 20;

  eng::Ref<eng::SpriteRenderer> ms_PhotoSpriteRenderer;  // on mg_photo
  eng::Ref<eng::GameObject> mg_ramka;                    // the frame; mg_photo is its child
  eng::Ref<eng::GameObject> mg_photo;
  eng::Ref<eng::Camera> screenshotCamera;                // renders into its target; inactive otherwise
  Link<SortingTagSource> character;                      // none: photos are stored under ""
  eng::Ref<C_HandConstructor> hand;                      // its photo pose
  // The photo's backdrop: a picture under the camera (so it shows only in its picture) that takes
  // the chosen workshop background's sprite when the photo is taken.
  eng::Ref<eng::SpriteRenderer> ms_background;
  eng::Ref<eng::SpriteRenderer> ms_backdrop;
  eng::Ref<eng::SpriteRenderer> mg_ramkaSR;
  eng::Ref<eng::Transform> mt_photoTrans;
  eng::SpritePtr ms_sprite;  // the last photo
  static inline eng::Ref<C_ScreenchotPhoto> mc_this;

  InitOrder init_order() const override { return InitOrder::Photo; }
  // Registers, hides the frame and the photo, and sets the frame to scale 0 at (0, 0).
  void f_Init() override;
  // In one frame: the hand's photo pose, the render, the save, the hand back, the frame shown,
  // then IEMuvePhoto. A photo that cannot be saved is logged by the store and shown all the same.
  void f_Photo() override;
  void HidePhotoFrame() override;
  // Renders the camera once into a texture of its target's size and shows it in the frame, scaled
  // to the frame texture's pixel size. The texture is the one PreparePhoto made or the last
  // photo's, when nothing else holds it; else a new one. ms_sprite is a new sprite either way.
  void f_Screen();
  // Once the hand is finished (step 6, every finger done), PreparePhoto(kPrepareBytesPerFrame)
  // each frame until it is done.
  void update() override;
  // Makes the next photo's texture and the encoder's memory ready, writing at most `budget` bytes
  // of fresh memory; true once all of it is ready.
  bool PreparePhoto(size_t budget);
  eng::Task IEMuvePhoto();
  eng::Task IERotatePhoto();

 private:
  bool photo_texture_fits(int width, int height) const;  // held by this capture alone, of that size
  eng::TexturePtr mt_photoTexture;
  eng::Image m_pendingPixels;  // the texture's pixels while PreparePhoto writes them
  eng::PngEncoder m_encoder;
  bool m_prepared = false;
};
